// What the host lines on a file descriptor share: a bounded queue of bytes
// on their way out, written without blocking and with a time limit when the
// far end takes nothing, and the up/down state of the peer.
#pragma once
#include <termios.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/serial/serial_line.h"

namespace vex::platform {

class FdLine : public SerialLine {
public:
    FdLine(std::string port_name, const std::atomic<int>* break_signal)
        : port_name_(std::move(port_name)), break_signal_(break_signal) {}
    ~FdLine() override;
    FdLine(const FdLine&) = delete;
    FdLine& operator=(const FdLine&) = delete;

    void service() override;
    size_t receive(uint8_t* bytes, size_t n) override;
    void send(uint8_t byte) override;
    void drain(int timeout_ms) override;
    uint8_t modem_lines() override { return up() ? kMsrLinesUp : 0; }

    bool up() const override { return fd_ >= 0 && up_; }
    // The host descriptor the line is on now; -1 while it has none.
    int descriptor() const { return fd_; }

    // Bytes queued for the far end before a send waits for room.
    static constexpr size_t kQueueLimit = 64 * 1024;
    // A far end that takes no byte for this long is treated as stalled: what
    // waits for it is dropped so that the program goes on.
    static constexpr int kStallMs = 5000;

protected:
    static constexpr uint8_t kMsrLinesUp = 0xB0;  // CTS, DSR, DCD

    // The line's own looking at the host: (re)connects, accepts, notices a
    // hang-up. Called by service().
    virtual void watch() = 0;
    // The peer is gone: the line goes down (and may close the descriptor).
    virtual void lost();
    // One write of queued bytes; like write(2).
    virtual long write_some(const uint8_t* bytes, size_t n);
    // One read; like read(2). 0 means the peer has gone.
    virtual long read_some(uint8_t* bytes, size_t n);

    void close_fd();
    void note(const std::string& message) const;

    std::string port_name_;
    const std::atomic<int>* break_signal_;
    int fd_ = -1;
    bool up_ = false;

private:
    // Writes what it can now; false when the peer went away.
    bool flush_some();
    bool break_requested() const { return break_signal_ && break_signal_->load(std::memory_order_relaxed) != 0; }

    std::vector<uint8_t> queue_;
    size_t queue_head_ = 0;
    bool stall_reported_ = false;
    size_t taken_since_stall_ = 0;
    std::chrono::steady_clock::time_point last_look_{};
};

// termios for a serial device or pseudo-terminal: raw bytes, the rate
// nearest below the asked one, data bits, parity and stop bits.
// `when` as for tcsetattr: TCSADRAIN changes the line after what was
// written to it has gone out.
void line_termios(termios& t, const LineSettings& settings);
void apply_termios(int fd, const LineSettings& settings, int when = TCSANOW);

}  // namespace vex::platform
