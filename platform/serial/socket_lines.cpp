// TCP lines: a client that connects to a server (and connects again after
// the server went away or refused), and a listener that serves one client at
// a time (the next one is accepted when the current one leaves).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/serial/fd_line.h"
#include "platform/serial/host_lines.h"
#include "platform/serial/serial_options.h"

namespace vex::platform {
namespace {

// Turns host and port into a list of stream addresses, IPv4 or IPv6. On success the caller owns
// the list in `out` and must free it with freeaddrinfo; on failure there is no list, only the text
// in `problem`.
bool resolve(const std::string& host, const std::string& port, bool passive, addrinfo*& out, std::string& problem) {
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    if (passive) hints.ai_flags = AI_PASSIVE;
    const int e = getaddrinfo(host.c_str(), port.c_str(), &hints, &out);
    if (e != 0) {
        problem = host + ":" + port + ": " + gai_strerror(e);
        return false;
    }
    return true;
}

class SocketLine : public FdLine {
public:
    using FdLine::FdLine;

protected:
    // Sockets: no SIGPIPE when the peer has gone, the error comes back instead.
    long write_some(const uint8_t* bytes, size_t n) override { return ::send(fd_, bytes, n, MSG_NOSIGNAL); }
    long read_some(uint8_t* bytes, size_t n) override { return ::recv(fd_, bytes, n, 0); }

    // The peer closed its side and nothing it sent is left to read.
    bool peer_gone() const {
        // The zero timeout makes this a quick look that never holds up the caller. No event, or a
        // failed poll, counts as the peer still being there.
        pollfd p{fd_, POLLIN | POLLRDHUP, 0};
        if (::poll(&p, 1, 0) <= 0) return false;
        if (p.revents & (POLLERR | POLLHUP)) return true;
        if (!(p.revents & POLLRDHUP)) return false;
        uint8_t byte = 0;
        // A peer that closed its side may have left bytes in the buffer. The peek returns 1 while
        // some remain and leaves them for read_some(); it returns 0 only at the end of the stream.
        return ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    static void tune(int fd) {
        const int one = 1;
        // Without this, TCP may hold back a small write until earlier data is acknowledged, which
        // would delay single serial bytes.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
};

// Moves between three states: a socket with connecting_ set while an attempt runs, a socket with
// up_ set once connected, and no socket while waiting for the next try.
class TcpLine final : public SocketLine {
public:
    TcpLine(std::string host, std::string port, std::string port_name, const std::atomic<int>* break_signal)
        : SocketLine(std::move(port_name), break_signal), host_(std::move(host)), port_(std::move(port)) {}

    bool start(std::string& problem) {
        addrinfo* list = nullptr;
        // This lookup only checks that the name resolves, so that a bad host or port fails the
        // start. begin_connect() does its own lookup at each try.
        if (!resolve(host_, port_, false, list, problem)) return false;
        freeaddrinfo(list);
        // A server that is there is connected before the program runs.
        begin_connect();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
        // finish_connect() clears connecting_ on success and on failure, so a refusal ends the
        // wait early; a server that does not answer holds the start for about two seconds.
        while (connecting_ && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 50);
            finish_connect();
        }
        if (!up_) note("no connection to " + host_ + ":" + port_ + " yet; trying again while the program runs");
        // Set when the start ends without a connection, so that finish_connect() announces a later
        // one; a connection made during the start is not announced.
        reported_ = !up_;
        return true;
    }

private:
    void begin_connect() {
        // Stamped before the lookup, so a failed lookup or a refused connection also has to wait
        // out the 500 ms in watch().
        last_try_ = std::chrono::steady_clock::now();
        addrinfo* list = nullptr;
        std::string problem;
        if (!resolve(host_, port_, false, list, problem)) return;
        for (addrinfo* a = list; a; a = a->ai_next) {
            const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0) continue;
            // On a non-blocking socket EINPROGRESS means the attempt is under way, and
            // finish_connect() collects its result later. Any other error closes this socket and
            // moves on to the next address.
            if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
                fd_ = fd;
                connecting_ = true;
                break;
            }
            ::close(fd);
        }
        freeaddrinfo(list);
        finish_connect();
    }

    void finish_connect() {
        if (!connecting_) return;
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 0) <= 0) return;
        int error = 0;
        socklen_t len = sizeof error;
        // The socket becomes ready when the attempt ends, whether it worked or not; SO_ERROR tells
        // a connection (0) from a failure.
        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len);
        connecting_ = false;
        if (error != 0 || connected_to_itself()) {
            close_fd();
            return;
        }
        tune(fd_);
        up_ = true;
        if (reported_) note("connected to " + host_ + ":" + port_);
        reported_ = false;
    }

    // Retrying a local port that nobody listens on can end in a connection
    // of the socket to itself, when the kernel picks that very port as its
    // source; that is no server.
    bool connected_to_itself() const {
        sockaddr_storage mine {}, theirs {};
        socklen_t a = sizeof mine, b = sizeof theirs;
        if (getsockname(fd_, reinterpret_cast<sockaddr*>(&mine), &a) != 0 ||
            getpeername(fd_, reinterpret_cast<sockaddr*>(&theirs), &b) != 0) {
            return false;
        }
        return a == b && std::memcmp(&mine, &theirs, a) == 0;
    }

    void watch() override {
        // Has to come before the fd_ test: a socket that is still connecting has fd_ set too, and
        // peer_gone() is meant for an established connection.
        if (connecting_) {
            finish_connect();
            return;
        }
        if (fd_ >= 0) {
            if (peer_gone()) lost();
            return;
        }
        if (std::chrono::steady_clock::now() - last_try_ >= std::chrono::milliseconds(500)) begin_connect();
    }

    void lost() override {
        FdLine::lost();
        close_fd();
        connecting_ = false;
        // Gives one message for each outage: reported_ stays set through failed retries until
        // finish_connect() connects and clears it.
        if (!reported_) note("the connection to " + host_ + ":" + port_ + " is gone; trying again");
        reported_ = true;
    }

    std::string host_, port_;
    bool connecting_ = false;
    bool reported_ = false;
    std::chrono::steady_clock::time_point last_try_{};
};

// Keeps listener_ open for the life of the object, while fd_ holds the current client. Other
// clients wait in the listen backlog until watch() finds fd_ free.
class ListenLine final : public SocketLine {
public:
    using SocketLine::SocketLine;
    ~ListenLine() override {
        if (listener_ >= 0) ::close(listener_);
    }

    bool start(const std::string& host, const std::string& port, std::string& problem) {
        addrinfo* list = nullptr;
        if (!resolve(host, port, true, list, problem)) return false;
        for (addrinfo* a = list; a && listener_ < 0; a = a->ai_next) {
            const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0) continue;
            const int one = 1;
            // Lets the port be bound again while connections from an earlier run still linger in
            // TIME_WAIT.
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 4) == 0) {
                listener_ = fd;
            } else {
                // The error text is taken before close() can change errno. A later address may
                // still work, so `problem` can hold text even when start() returns true.
                problem = "cannot listen on " + host + ":" + port + ": " + std::strerror(errno);
                ::close(fd);
            }
        }
        freeaddrinfo(list);
        if (listener_ < 0) return false;
        sockaddr_storage bound {};
        socklen_t len = sizeof bound;
        // Asks the kernel for the address really bound: with port "0" it picks a free port, and
        // the message then shows that number.
        getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &len);
        char text[INET6_ADDRSTRLEN] = "?";
        unsigned number = 0;
        if (bound.ss_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(&bound);
            inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            number = ntohs(in->sin_port);
        } else if (bound.ss_family == AF_INET6) {
            const auto* in = reinterpret_cast<const sockaddr_in6*>(&bound);
            inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
            number = ntohs(in->sin6_port);
        }
        std::fprintf(stderr, "runvex: %s listens on %s:%u\n", port_name_.c_str(), text, number);
        return true;
    }

private:
    void watch() override {
        if (fd_ >= 0) {
            if (peer_gone()) lost();
            return;
        }
        // The listener is non-blocking, so this returns -1 at once when nobody waits. Linux does
        // not pass the listener's flags on to accepted sockets, so they are given again here.
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        tune(fd);
        fd_ = fd;
        up_ = true;
    }

    void lost() override {
        FdLine::lost();
        close_fd();  // the next client is accepted at the next look
    }

    int listener_ = -1;
};

}  // namespace

std::unique_ptr<SerialLine> open_tcp_line(const std::string& host, const std::string& port,
                                          const std::string& port_name, const std::atomic<int>* break_signal,
                                          std::string& problem) {
    auto line = std::make_unique<TcpLine>(host, port, port_name, break_signal);
    if (!line->start(problem)) return nullptr;
    return line;
}

std::unique_ptr<SerialLine> open_listen_line(const std::string& host, const std::string& port,
                                             const std::string& port_name, const std::atomic<int>* break_signal,
                                             std::string& problem) {
    auto line = std::make_unique<ListenLine>(port_name, break_signal);
    if (!line->start(host, port, problem)) return nullptr;
    return line;
}

std::unique_ptr<SerialLine> open_host_line(std::string_view spec, const std::string& port_name,
                                           const std::atomic<int>* break_signal, std::string& problem) {
    LineSpec line;
    if (!parse_line_spec(spec, line, problem)) return nullptr;
    switch (line.kind) {
    case LineSpec::Kind::kNone: return std::make_unique<NoLine>();
    case LineSpec::Kind::kPty: return open_pty_line(line.path, port_name, break_signal, problem);
    case LineSpec::Kind::kTcp: return open_tcp_line(line.host, line.port, port_name, break_signal, problem);
    case LineSpec::Kind::kListen: return open_listen_line(line.host, line.port, port_name, break_signal, problem);
    // A device leaves the switch for the return below; the other kinds return from their own case.
    case LineSpec::Kind::kDevice: break;
    }
    return open_device_line(line.path, port_name, break_signal, problem);
}

}  // namespace vex::platform
