/*
 * Collects bytes in pending_ and passes them on at a line end, at 4096 bytes or on closing. The
 * first flush that has bytes opens the target, so a run that prints nothing creates no file and
 * starts no command. A failure is kept in failed_, which prevents a second report.
 */
#include "platform/printer/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace vex::platform {

void Printer::open() {
    if (out_ || failed_) return;
    if (!target_.empty() && target_[0] == '|') {
        // A command that ends early must not take the runtime with it.
        std::signal(SIGPIPE, SIG_IGN);
        // Earlier output leaves the runtime's buffers before the command can print its own.
        std::fflush(nullptr);
        out_ = popen(target_.c_str() + 1, "w");
        is_pipe_ = true;
    } else {
        const int fd =
            opener_ ? opener_(target_) : ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        out_ = fd >= 0 ? fdopen(fd, "ab") : nullptr;
        // Without a stream, nothing else would close the descriptor.
        if (fd >= 0 && !out_) ::close(fd);
        is_pipe_ = false;
    }
    if (!out_) {
        failed_ = true;
        std::fprintf(stderr, "runvex: printer output to '%s' failed: %s\n", target_.c_str(), std::strerror(errno));
    }
}

void Printer::write(uint8_t byte) {
    pending_.push_back(static_cast<char>(byte));
    if (byte == '\n' || pending_.size() >= 4096) flush();
}

void Printer::flush() {
    if (pending_.empty()) return;
    open();
    if (out_) {
        if (std::fwrite(pending_.data(), 1, pending_.size(), out_) != pending_.size() || std::fflush(out_) != 0) {
            if (!failed_) {
                std::fprintf(stderr, "runvex: printer output to '%s' failed: %s\n", target_.c_str(),
                             std::strerror(errno));
            }
            failed_ = true;
        }
    }
    // Cleared after a failure too, so pending_ cannot keep growing.
    pending_.clear();
}

void Printer::close() {
    flush();
    if (!out_) return;
    if (is_pipe_) {
        // Waits until the command has ended.
        pclose(out_);
    } else {
        std::fclose(out_);
    }
    out_ = nullptr;
}

}  // namespace vex::platform
