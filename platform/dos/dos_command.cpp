/*
 * Runs a command line in a child process and streams what it prints back as DOS text. run_command
 * forks, points the child's output at a pipe and reads that pipe until it ends or a break is
 * requested, then reaps the child. Each block read goes through one HostTextToDos, which keeps a
 * cut-off character and the last carriage return between calls, so convert must see the blocks in
 * order and finish comes last.
 */
#include "platform/dos/dos_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos/dos_names.h"

namespace vex::platform {
namespace {

// Judges by the lead byte alone. A stray continuation byte (0x80 to 0xBF) counts as one byte,
// which convert turns into '?'.
size_t utf8_sequence_length(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

std::string HostTextToDos::convert(std::string_view chunk) {
    std::string text = carry_;
    text.append(chunk);
    carry_.clear();
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const size_t n = utf8_sequence_length(lead);
        // A character cut by the end of the block waits for the next one: with C3 | A9, C3 is
        // carried over and A9 completes it.
        if (i + n > text.size()) {
            carry_ = text.substr(i);
            break;
        }
        // Because last_cr_ outlives the call, a CR LF pair split between two blocks gets no second
        // CR.
        if (lead == 10 && !last_cr_) out.push_back(13);
        last_cr_ = lead == 13;
        if (n == 1) {
            out.push_back(lead < 0x80 ? static_cast<char>(lead) : '?');
        } else {
            std::string one;
            host_name_to_cp437(std::string_view(text).substr(i, n), one);
            // A result of '_' or of several bytes is taken as having no counterpart, so each such
            // character shows as a single '?'.
            out += (one.size() == 1 && one[0] != '_') ? one : std::string("?");
        }
        i += n;
    }
    return out;
}

std::string HostTextToDos::finish() {
    std::string rest(carry_.size(), '?');
    carry_.clear();
    return rest;
}

bool run_command(const CommandSpec& spec, const std::function<void(std::string_view)>& output,
                 const std::atomic<int>* break_signal) {
    const std::string interpreter = spec.interpreter.empty() ? std::string("/bin/sh") : spec.interpreter;
    const std::string line = cp437_name_to_host(spec.line);
    // Everything the child needs is built before fork: after it only
    // async-signal-safe calls may run.
    std::vector<char*> argv = {const_cast<char*>(interpreter.c_str()), const_cast<char*>("-c"),
                               const_cast<char*>(line.c_str()), nullptr};
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = fork();
    if (pid < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        if (null_fd >= 0) ::close(null_fd);
        return false;
    }
    if (pid == 0) {
        if (null_fd >= 0) dup2(null_fd, 0);
        // The copies made by dup2 lose close-on-exec, so 1 and 2 survive execv while the pipe's
        // own descriptors do not. Otherwise the command would hold extra ends of the pipe.
        dup2(pipe_fds[1], 1);
        dup2(pipe_fds[1], 2);
        if (fchdir(spec.folder_fd) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(pipe_fds[1]);
    if (null_fd >= 0) ::close(null_fd);

    HostTextToDos text;
    char buf[4096];
    for (;;) {
        pollfd p{pipe_fds[0], POLLIN, 0};
        // The 100 ms limit lets a break be noticed even while the command prints nothing.
        const int ready = poll(&p, 1, 100);
        if (ready < 0 && errno != EINTR) break;
        if (break_signal && break_signal->load() != 0) {
            // What the command left running in the background may hold
            // the pipe open; stop listening.
            kill(pid, SIGTERM);
            break;
        }
        if (ready <= 0) continue;
        const ssize_t r = ::read(pipe_fds[0], buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        const std::string dos = text.convert(std::string_view(buf, static_cast<size_t>(r)));
        if (!dos.empty()) output(dos);
    }
    ::close(pipe_fds[0]);
    const std::string rest = text.finish();
    if (!rest.empty()) output(rest);
    int status = 0;
    // Waiting also reaps the child, so no zombie stays behind; a signal merely restarts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // 127 is what the child exits with when fchdir or execv fails. Other exit codes, and death by
    // a signal, count as having run.
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}

}  // namespace vex::platform
