// A pseudo-terminal: the program's port is the master side, any program on
// the host opens the slave. The line is up while someone holds the slave.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/serial/fd_line.h"
#include "platform/serial/host_lines.h"

namespace vex::platform {
namespace {

class PtyLine final : public FdLine {
public:
    using FdLine::FdLine;
    // The link goes only while it is still ours: something the user put at
    // that path meanwhile stays.
    ~PtyLine() override {
        if (link_.empty()) return;
        char target[4096];
        const ssize_t n = ::readlink(link_.c_str(), target, sizeof target);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == slave_path_) ::unlink(link_.c_str());
    }

    bool open(const std::string& link, std::string& problem) {
        fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0) {
            problem = std::string("no pseudo-terminal: ") + std::strerror(errno);
            return false;
        }
        const char* name = ptsname(fd_);
        if (!name) {
            problem = "no pseudo-terminal name";
            return false;
        }
        slave_path_ = name;
        // A master shows no hang-up until a slave has been opened and closed
        // once; until then a pty nobody holds would look connected.
        const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave >= 0) ::close(slave);
        // Raw from the start, so a peer that opens the slave as it is gets
        // the bytes unchanged and nothing echoed back.
        apply_termios(fd_, settings_);
        if (!link.empty()) {
            // A link left by an earlier run is replaced; anything else at
            // that path is the user's and stays.
            struct stat st {};
            if (::lstat(link.c_str(), &st) == 0) {
                if (!S_ISLNK(st.st_mode)) {
                    problem = link + " is there and is no symbolic link";
                    return false;
                }
                ::unlink(link.c_str());
            }
            if (::symlink(slave_path_.c_str(), link.c_str()) != 0) {
                problem = "cannot make the link " + link + ": " + std::strerror(errno);
                return false;
            }
            link_ = link;
        }
        std::fprintf(stderr, "runvex: %s is %s%s%s\n", port_name_.c_str(), slave_path_.c_str(),
                     link_.empty() ? "" : ", linked as ", link_.c_str());
        watch();
        return true;
    }

    void apply(const LineSettings& settings) override {
        settings_ = settings;
        apply_termios(fd_, settings_);  // on the master: the kernel sets the slave's
    }

    // Closing the master hangs the slave up, and the kernel then throws
    // away what the peer has not read yet: the program's last line would be
    // lost. So the end waits, for a bounded time, until the peer has read.
    void drain(int timeout_ms) override {
        const auto start = std::chrono::steady_clock::now();
        FdLine::drain(timeout_ms);
        if (!up()) return;
        const int slave = ::open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slave < 0) return;
        const auto deadline = start + std::chrono::milliseconds(timeout_ms);
        int unread = 0;
        while (ioctl(slave, FIONREAD, &unread) == 0 && unread > 0 && std::chrono::steady_clock::now() < deadline) {
            ::poll(nullptr, 0, 5);
        }
        ::close(slave);
    }

private:
    void watch() override {
        if (fd_ < 0) return;
        // The master hangs up while no one holds the slave.
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, 0);
        const bool peer = (p.revents & POLLHUP) == 0;
        if (peer && !up_) apply_termios(fd_, settings_);
        if (!peer && up_) lost();
        up_ = peer;
    }
    void lost() override {
        FdLine::lost();
        up_ = false;  // the master stays open for the next peer
    }
    long write_some(const uint8_t* bytes, size_t n) override {
        // Bytes written while no one holds the slave would wait for the next
        // peer; they are dropped instead, as on a line with nothing attached.
        watch();
        if (!up_) {
            errno = EPIPE;
            return -1;
        }
        return ::write(fd_, bytes, n);
    }
    long read_some(uint8_t* bytes, size_t n) override {
        const long r = ::read(fd_, bytes, n);
        if (r < 0 && errno == EIO) {  // the slave was closed
            lost();
            errno = EAGAIN;
        }
        return r;
    }

    std::string slave_path_;
    std::string link_;
    LineSettings settings_;
};

}  // namespace

std::unique_ptr<SerialLine> open_pty_line(const std::string& link, const std::string& port_name,
                                          const std::atomic<int>* break_signal, std::string& problem) {
    auto line = std::make_unique<PtyLine>(port_name, break_signal);
    if (!line->open(link, problem)) return nullptr;
    return line;
}

}  // namespace vex::platform
