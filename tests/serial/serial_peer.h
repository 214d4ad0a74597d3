// The far ends the serial tests talk through: runvex started as a process
// of its own, socat pty pairs, and a byte stream on a file descriptor with
// time-limited reads.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vex::test {

// A process started without a shell; killed (by its own id) if still
// running when this goes away. Standard output and error go to files.
class Spawned {
public:
    Spawned(const std::vector<std::string>& argv, const std::string& dir);
    ~Spawned();
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;

    // Exit status, or -1 when it did not end within the time.
    int wait(std::chrono::milliseconds limit);
    std::string err() const;
    std::string out() const;
    // Waits until standard error holds `text`; false at the time limit.
    bool wait_for_err(const std::string& text, std::chrono::milliseconds limit) const;

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string out_path_, err_path_;
};

// A byte stream on a descriptor (a pty slave, a socket); closed at the end.
class Stream {
public:
    explicit Stream(int fd = -1) : fd_(fd) {}
    ~Stream() { close(); }
    Stream(Stream&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Stream& operator=(Stream&& other) noexcept;

    int fd() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    void close();
    bool write_all(const std::string& bytes);
    // Reads until `n` bytes came or the time is up; returns what came.
    std::string read_n(size_t n, std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

private:
    int fd_ = -1;
};

// A pty path opened as a peer would open it (raw, no echo).
Stream open_tty(const std::string& path);
// A TCP connection to 127.0.0.1:port, tried until the time is up.
Stream connect_local(int port, std::chrono::milliseconds limit = std::chrono::milliseconds(3000));
// A listening socket on 127.0.0.1 (port 0: any free one); the port it got.
int listen_local(int port, int& bound_port);
// The next client of a listening socket, or an invalid stream at the time limit.
Stream accept_within(int listener, std::chrono::milliseconds limit);

// A socat pty pair: DIR/a and DIR/b are the two ends, linked.
class PtyPair {
public:
    explicit PtyPair(const std::string& dir);
    std::string a, b;
    bool ready = false;

private:
    Spawned socat_;
};

// An image of tests/programs/serial assembled into DIR/NAME.EXE; its path.
std::string assemble_serial_program(const std::string& vas, const std::string& dir);

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace vex::test
