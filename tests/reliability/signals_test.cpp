// A run ended from outside while it writes: by SIGTERM, SIGHUP and SIGINT at
// any point the channels are closed as at a normal end; by SIGKILL, which
// nothing can catch, what had been flushed is on disk. "Flushed" here means
// what a disk cache with write-behind keeps after a power cut: every closed
// channel, and everything a channel was given more than a second ago.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>

#include "support/test_support.h"

namespace vex::test {
namespace {

std::string build(const std::string& dir, const std::string& name) {
    const std::string exe = dir + "/" + name + ".exe";
    const auto made = run_process(std::string(VEX_VEXASM) + " " +
                                  shell_quote(std::string(VEX_SOURCE_DIR) + "/tests/programs/reliability/" + name +
                                              ".vas") +
                                  " -o " + shell_quote(exe));
    EXPECT_EQ(made.exit_status, 0) << made.err;
    return exe;
}

// The lines "line N" for N = 1, 2, ... in CR LF form, each whole, and then
// perhaps the "line" of a statement whose number statement never ran: the
// writer's two statements are each complete or not there.
void expect_whole_numbered_lines(const std::string& text, size_t& lines) {
    lines = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        if (text.size() - pos == 4) {
            EXPECT_EQ(text.substr(pos), "line");
            return;
        }
        const std::string expected = "line " + std::to_string(lines + 1) + " \r\n";
        ASSERT_EQ(text.compare(pos, expected.size(), expected), 0)
            << "line " << lines + 1 << " at byte " << pos << ": " << text.substr(pos, 40);
        pos += expected.size();
        ++lines;
    }
}

TEST(EndedFromOutside, CatchableSignalsCloseEveryChannelWhereverTheRunIs) {
    const std::string dir = make_temp_dir();
    const std::string exe = build(dir, "writer");
    std::mt19937 random(12345);
    size_t lines_in_all = 0;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        for (int round = 0; round < 4; ++round) {
            const int delay_ms = 5 + static_cast<int>(random() % 120);
            SCOPED_TRACE("signal " + std::to_string(sig) + " after " + std::to_string(delay_ms) + " ms");
            const std::string script =
                "cd " + shell_quote(dir) + " && rm -f OUT.TXT && { " + shell_quote(VEX_RUNVEX) +
                " --frontend=headless --mirror=off " + shell_quote(exe) + " </dev/null & } && pid=$! && " +
                // The delay counts from the file's creation, so a slow start
                // (a loaded machine, the sanitizers) still ends a run that writes.
                "for i in $(seq 1000); do [ -e OUT.TXT ] && break; sleep 0.01; done && sleep " +
                std::to_string(delay_ms / 1000.0) + " && kill -" + std::to_string(sig) + " $pid; wait $pid";
            const auto run = run_process(script);
            EXPECT_EQ(run.exit_status, 128 + sig) << run.err;
            std::string text = read_file(dir + "/OUT.TXT");
            // Closed as at a normal end: the end marker after the last line.
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(text.back(), '\x1a');
            text.pop_back();
            size_t lines = 0;
            expect_whole_numbered_lines(text, lines);
            lines_in_all += lines;
        }
    }
    // The signals came while the program was writing, not before it began.
    EXPECT_GT(lines_in_all, 0u);
}

TEST(EndedFromOutside, AfterSigkillOutputOlderThanASecondIsOnDisk) {
    const std::string dir = make_temp_dir();
    const std::string exe = build(dir, "write_then_wait");
    // Standard input stays open, so the program waits for its answer.
    const std::string script = "cd " + shell_quote(dir) + " && { sleep 2 | " + shell_quote(VEX_RUNVEX) +
                               " --frontend=headless --mirror=off " + shell_quote(exe) +
                               " & } && pid=$! && sleep 1.6 && kill -KILL $pid; wait $pid";
    const auto run = run_process(script);
    EXPECT_EQ(run.exit_status, 128 + SIGKILL) << run.err;
    EXPECT_EQ(read_file(dir + "/KEPT.TXT"), "written before the wait\r\n");
}

// Signals that keep coming while a run ends (a terminal closed as the program
// finishes, a supervisor stopping it twice) find the run's machine gone: the
// process must still end, with the run's status or the signal's, and touch
// nothing it has freed (the sanitizer build reports such a write, or hangs
// in its report).
TEST(EndedFromOutside, SignalsAsTheRunEndsNeitherHangItNorReachWhatIsGone) {
    const std::string dir = make_temp_dir();
    const std::string exe = build(dir, "mark_and_end");
    const std::string mark = dir + "/MARK.TXT", err = dir + "/err";
    for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE("signal " + std::to_string(sig) + ", round " + std::to_string(round));
            std::remove(mark.c_str());
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                const int null = open("/dev/null", O_RDWR);
                const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                dup2(null, 0);
                dup2(null, 1);
                dup2(err_fd, 2);
                if (chdir(dir.c_str()) != 0) _exit(99);
                execl(VEX_RUNVEX, VEX_RUNVEX, "--frontend=headless", "--mirror=off", exe.c_str(),
                      static_cast<char*>(nullptr));
                _exit(98);
            }
            // From the program's last statements on, a signal every 100 µs
            // until the process is gone.
            using clock = std::chrono::steady_clock;
            const auto started = clock::now();
            while (access(mark.c_str(), F_OK) != 0 && clock::now() - started < std::chrono::seconds(20))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            int status = 0;
            bool ended = false;
            while (clock::now() - started < std::chrono::seconds(30)) {
                kill(pid, sig);
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    ended = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            if (!ended) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
            ASSERT_TRUE(ended) << "still running 30 s on:\n" << read_file(err);
            ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << read_file(err);
            const int code = WEXITSTATUS(status);
            EXPECT_TRUE(code == 0 || code == 128 + sig) << code << "\n" << read_file(err);
            EXPECT_EQ(read_file(err).find("Sanitizer"), std::string::npos) << read_file(err);
            // Closed as at any end; a signal before the line ends the run before it.
            const std::string text = read_file(mark);
            if (code == 0) EXPECT_EQ(text, "the run is at its end\r\n\x1a");
            else EXPECT_TRUE(text == "\x1a" || text == "the run is at its end\r\n\x1a") << text;
        }
    }
}

}  // namespace
}  // namespace vex::test
