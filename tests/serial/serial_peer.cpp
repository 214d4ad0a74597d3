/*
 * Far-end helpers for the serial tests: they run a program as a child process and talk to it over
 * ttys or loopback TCP. A test usually assembles a program, starts it with Spawned, then opens a
 * Stream to its port and exchanges bytes. Waits take a time limit, so a silent peer gives a short
 * or empty result instead of hanging the test. Stream owns its descriptor and Spawned its child,
 * which is killed if it was never collected.
 */
#include "serial/serial_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "tools/vexasm/assembler.h"

namespace vex::test {

using namespace std::chrono_literals;

// The condition is tested before the clock, so even a zero limit tests it once. It runs again
// about every 10 ms and must bear repeating.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

Spawned::Spawned(const std::vector<std::string>& argv, const std::string& dir) {
    static int count = 0;
    // Process id plus counter keeps the output files apart when several children share one
    // directory.
    const std::string tag = std::to_string(getpid()) + "-" + std::to_string(++count);
    out_path_ = dir + "/out-" + tag + ".txt";
    err_path_ = dir + "/err-" + tag + ".txt";
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        const int out = ::open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // The child leaves through _exit, so it never runs the test process's exit handlers. Wait
        // then reports 126 for a bad directory and 127 for a program that could not be started.
        if (chdir(dir.c_str()) != 0) _exit(126);
        execvp(args[0], args.data());
        _exit(127);
    }
}

Spawned::~Spawned() {
    // A negative status_ means the child has not been reaped, so its pid still belongs to it and
    // can be signalled.
    if (pid_ > 0 && status_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// Returns -1 at the limit and leaves the child running, so a later call can still collect it.
int Spawned::wait(std::chrono::milliseconds limit) {
    if (status_ >= 0 || pid_ <= 0) return status_;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            // An exit code of 3 gives 3; death by SIGKILL, signal 9, gives 137.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return status_;
        }
        if (std::chrono::steady_clock::now() >= end) return -1;
        std::this_thread::sleep_for(10ms);
    }
}

std::string Spawned::err() const { return read_file(err_path_); }
std::string Spawned::out() const { return read_file(out_path_); }

bool Spawned::wait_for_err(const std::string& text, std::chrono::milliseconds limit) const {
    return wait_until([&] { return err().find(text) != std::string::npos; }, limit);
}

Stream& Stream::operator=(Stream&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void Stream::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool Stream::write_all(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE. A tty refuses send
        // with ENOTSOCK and gets a plain write.
        const ssize_t w = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (w < 0 && errno == ENOTSOCK) {
            const ssize_t t = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (t <= 0) return false;
            done += static_cast<size_t>(t);
            continue;
        }
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// The limit covers the whole read, not each piece; at the limit, end of file or an error, what has
// come so far is returned.
std::string Stream::read_n(size_t n, std::chrono::milliseconds limit) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (got.size() < n && fd_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buf[4096];
        // Never asks for more than is still wanted, so later bytes stay for the next call: for
        // 5000, at most 4096 and then the rest.
        const ssize_t r = ::read(fd_, buf, std::min(sizeof buf, n - got.size()));
        if (r <= 0) break;
        got.append(buf, static_cast<size_t>(r));
    }
    return got;
}

Stream open_tty(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return Stream{};
    termios t {};
    if (tcgetattr(fd, &t) == 0) {
        // Raw mode stops echo and line buffering but leaves speed and CSTOPB alone, so tests can
        // still read those settings here.
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    return Stream{fd};
}

namespace {

sockaddr_in local_address(int port) {
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

}  // namespace

Stream connect_local(int port, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = local_address(port);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return Stream{fd};
        ::close(fd);
        if (std::chrono::steady_clock::now() >= end) return Stream{};
        std::this_thread::sleep_for(20ms);
    }
}

// Port 0 lets the kernel choose; bound_port receives the actual port, only on success.
int listen_local(int port, int& bound_port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    // Lets a test listen again on a port whose earlier connections linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = local_address(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    bound_port = ntohs(a.sin_port);
    return fd;
}

Stream accept_within(int listener, std::chrono::milliseconds limit) {
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return Stream{};
    return Stream{::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)};
}

PtyPair::PtyPair(const std::string& dir)
    : a(dir + "/a"),
      b(dir + "/b"),
      socat_({"socat", "pty,raw,echo=0,link=" + dir + "/a", "pty,raw,echo=0,link=" + dir + "/b"}, dir) {
    struct stat st {};
    // stat follows the links, so both must lead to existing ptys.
    ready = wait_until([&] { return stat(a.c_str(), &st) == 0 && stat(b.c_str(), &st) == 0; }, 5000ms);
}

std::string assemble_serial_program(const std::string& vas, const std::string& dir) {
    const std::string source = read_file(std::string(VEX_SOURCE_DIR) + "/tests/programs/serial/" + vas);
    std::vector<vexasm::Diagnostic> diagnostics;
    const std::string bytes = vexasm::assemble(source, {}, diagnostics);
    const std::string path = dir + "/" + vas.substr(0, vas.find('.')) + ".EXE";
    write_file(path, bytes);
    // Any diagnostic gives an empty path, though the file has been written.
    return diagnostics.empty() ? path : std::string();
}

}  // namespace vex::test
