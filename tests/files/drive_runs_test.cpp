// Programs run through the runvex binary against their drive's folder while
// the host changes it: folders swapped for links, names changed by another
// process between two look-ups, links placed by the host, read-only files
// as root, text files with Linux line ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace vex::test {
namespace {

std::vector<std::string> lines_of(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

struct DriveRun {
    std::string work = make_temp_dir();  // the programs and what they print
    std::string drive = make_temp_dir();

    std::string exe(const std::string& program) {
        const std::string out = work + "/" + program + ".exe";
        const auto r =
            run_process(std::string(VEX_VEXASM) + " " +
                        shell_quote(std::string(VEX_SOURCE_DIR) + "/tests/programs/files/" + program + ".vas") +
                        " -o " + shell_quote(out));
        EXPECT_EQ(r.exit_status, 0) << r.err;
        return out;
    }
    std::string command(const std::string& program, const std::string& options = "") {
        return std::string(VEX_RUNVEX) + " --frontend=headless " + options + " " + shell_quote("--drive=C:" + drive) +
               " " + shell_quote(exe(program));
    }
    ProcessResult run(const std::string& program, const std::string& options = "") {
        return run_process(command(program, options) + " </dev/null");
    }
    std::string path(const std::string& name) const { return drive + "/" + name; }
};

TEST(DriveRuns, ReadOnlyFileRefusesWritingOpensWhoeverRuns) {
    DriveRun d;
    write_file(d.path("RO.TXT"), "keep\r\n");
    ASSERT_EQ(chmod(d.path("RO.TXT").c_str(), 0444), 0);
    const auto r = d.run("read_only");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{" 1052", " 1052", " 1052", " 1052", " 0", "keep"}));
    EXPECT_EQ(read_file(d.path("RO.TXT")), "keep\r\n");
}

TEST(DriveRuns, TextLinesOption) {
    const struct {
        const char* options;
        std::string bytes;
        std::vector<std::string> out;
    } cases[] = {
        {"", "AB\nCD\n", {" 1"}},  // the LFs stay inside one line; its text is not compared
        {"--text-lines=dos", "AB\r\nCD\r\n", {" 2", "AB|CD|"}},
        {"--text-lines=any", "AB\nCD\n", {" 2", "AB|CD|"}},
        {"--text-lines=any", "AB\r\nCD\nEF", {" 3", "AB|CD|EF|"}},
    };
    for (const auto& c : cases) {
        DriveRun d;
        write_file(d.path("IN.TXT"), c.bytes);
        const auto r = d.run("lines", c.options);
        ASSERT_EQ(r.exit_status, 0) << c.options << r.err;
        const auto lines = lines_of(r.out);
        ASSERT_GE(lines.size(), c.out.size()) << c.options;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.out.size()), c.out) << c.options;
    }
    DriveRun d;
    const auto bad = d.run("lines", "--text-lines=unix");
    EXPECT_NE(bad.exit_status, 0);
    EXPECT_NE(bad.err.find("--text-lines takes dos or any"), std::string::npos) << bad.err;
}

std::set<std::string> tree_of(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        out.insert(e.path().string().substr(dir.size()) + "=" +
                   (e.is_regular_file() ? read_file(e.path().string()) : std::string("<dir>")));
    }
    return out;
}

// SUB is exchanged with a link to an outside folder, again and again, for
// the whole run: the program's reads, appends, creations, deletions,
// listings and commands reach only the real SUB.
TEST(DriveRuns, FolderSwappedForALinkWhileTheProgramWorksInIt) {
    DriveRun d;
    const std::string outside = make_temp_dir();
    for (const std::string& dir : {d.path("sub"), outside}) {
        mkdir(dir.c_str(), 0777);
        const bool in = dir != outside;
        write_file(dir + "/a.txt", in ? "inside\r\n" : "SECRET\r\n");
        write_file(dir + "/marker", in ? "inside\n" : "SECRET\n");
        write_file(dir + "/new.txt", in ? "" : "SECRET");
    }
    write_file(outside + "/outside.onl", "SECRET");
    ASSERT_EQ(symlink(outside.c_str(), d.path("evil").c_str()), 0);
    const auto outside_before = tree_of(outside);
    const std::string command = d.command("swap_race") + " </dev/null";

    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        const std::string sub = d.path("sub"), evil = d.path("evil");
        while (!stop.load()) {
            if (renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, evil.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
        }
    });
    const auto started = std::chrono::steady_clock::now();
    const auto r = run_process("timeout 60 " + command);
    stop = true;
    swapper.join();
    const auto took = std::chrono::steady_clock::now() - started;
    struct stat st {};
    if (lstat(d.path("sub").c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        ASSERT_EQ(renameat2(AT_FDCWD, d.path("sub").c_str(), AT_FDCWD, d.path("evil").c_str(), RENAME_EXCHANGE), 0);
    }

    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_LT(took, std::chrono::seconds(60));
    EXPECT_GT(swaps.load(), 100);
    const auto lines = lines_of(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], " 0") << "reads or listings that reached the outside folder";
    EXPECT_EQ(r.out.find("SECRET"), std::string::npos) << "a command ran in the outside folder";
    EXPECT_NE(r.out.find("inside"), std::string::npos) << "no command ran in SUB at all:\n" << r.out;
    EXPECT_EQ(tree_of(outside), outside_before);
    EXPECT_NE(read_file(d.path("sub/LOG.TXT")).find("inside"), std::string::npos) << "no append reached SUB";
}

// runvex with its keys from a pipe: the test changes the folder each time
// the program says "ready", then sends the line that lets it go on.
struct Conversation {
    pid_t pid = -1;
    int keys = -1;
    std::string out_path;
    size_t readies = 0;

    Conversation(const std::string& command, const std::string& out) : out_path(out) {
        int p[2];
        EXPECT_EQ(pipe(p), 0);
        pid = fork();
        if (pid == 0) {
            dup2(p[0], 0);
            close(p[1]);
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(p[0]);
        keys = p[1];
    }
    // Waits for the next "ready" (bounded).
    bool ready() {
        ++readies;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string out = read_file(out_path);
            size_t n = 0;
            for (size_t at = out.find("ready"); at != std::string::npos; at = out.find("ready", at + 1)) ++n;
            if (n >= readies) return true;
            usleep(2000);
        }
        return false;
    }
    void go_on() { EXPECT_EQ(write(keys, "\n", 1), 1); }
    int finish() {
        close(keys);
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The program asks for CUSTOMER.DAT and CLIENTS.DAT; on the host they are
// in lower case, in a folder of many long names, so every look-up goes
// through the folder's kept names. Each change is seen at the next look-up.
TEST(DriveRuns, NamesChangedByAnotherProcessAreSeenAtTheNextLookUp) {
    DriveRun d;
    for (int n = 0; n < 3000; ++n) write_file(d.path("invoice-" + std::to_string(n) + "-2024.txt"), "");
    Conversation talk(d.command("live_names"), d.work + "/out");
    const std::function<void()> changes[] = {
        [] {},
        [&] { write_file(d.path("customer.dat"), "one\r\n"); },
        [&] { ASSERT_EQ(rename(d.path("customer.dat").c_str(), d.path("clients.dat").c_str()), 0); },
        [&] { ASSERT_EQ(unlink(d.path("clients.dat").c_str()), 0); },
    };
    for (const auto& change : changes) {
        ASSERT_TRUE(talk.ready()) << read_file(d.work + "/out");
        change();
        talk.go_on();
    }
    EXPECT_EQ(talk.finish(), 0);
    std::vector<std::string> shown;
    for (const auto& line : lines_of(read_file(d.work + "/out"))) {
        if (line.find("ready") == std::string::npos && !line.empty()) shown.push_back(line);
    }
    // Per round: CUSTOMER.DAT, then CLIENTS.DAT.
    EXPECT_EQ(shown, (std::vector<std::string>{"-", "-", "one", "-", "-", "one", "-", "-"}));
}

// A long name's alias is the same in a later run after names that compete
// for the same short form came and others went, and it opens the file.
TEST(DriveRuns, AnAliasStaysAcrossRunsWhileItsNameStays) {
    DriveRun d;
    write_file(d.path("quarterly report.txt"), "q1\r\n");
    for (const char* other : {"quarterly summary.dat", "quarterly report.dat"}) write_file(d.path(other), "");
    const auto first = d.run("aliases");
    ASSERT_EQ(first.exit_status, 0) << first.err;
    const auto first_lines = lines_of(first.out);
    ASSERT_EQ(first_lines.size(), 2u) << first.out;
    EXPECT_NE(first_lines[0].find('~'), std::string::npos) << first_lines[0];
    EXPECT_EQ(first_lines[1], "q1");
    unlink(d.path("quarterly summary.dat").c_str());
    for (const char* other : {"quarterly reports.dat", "quarterly report 2.dat", "QUARTERLY REPORT.DAT"}) {
        write_file(d.path(other), "");
    }
    const auto second = d.run("aliases");
    ASSERT_EQ(second.exit_status, 0) << second.err;
    EXPECT_EQ(lines_of(second.out), first_lines);
}

// A hard link the host placed in the drive is the drive's own entry: read,
// appended to and deleted like any file (deleting it removes that name
// only). A symbolic link is neither followed nor listed nor deleted. A
// program has no way to make a link of either kind.
TEST(DriveRuns, LinksPlacedByTheHost) {
    DriveRun d;
    const std::string outside = make_temp_dir();
    write_file(outside + "/data.txt", "outside data\r\n");
    ASSERT_EQ(link((outside + "/data.txt").c_str(), d.path("linked.txt").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/data.txt").c_str(), d.path("symbolic.txt").c_str()), 0);
    const auto r = d.run("links");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"outside data", " 1000", "LINKED.TXT", " 0", " 1016"}));
    EXPECT_EQ(read_file(outside + "/data.txt"), "outside data\r\nadded\r\n\x1a");
    struct stat st {};
    EXPECT_NE(lstat(d.path("linked.txt").c_str(), &st), 0);
    ASSERT_EQ(lstat(d.path("symbolic.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
}  // namespace vex::test
