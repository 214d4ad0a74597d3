// The host side of a serial port: what is attached to the emulated UART's
// line (nothing, a pseudo-terminal, a serial device, a TCP connection).
// A line never kills the process (no SIGPIPE) and never waits without end:
// a peer that is gone makes the line "down", bytes sent meanwhile are
// dropped, and the line comes up again by itself when the peer is back.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vex::platform {

enum class Parity { kNone, kOdd, kEven, kMark, kSpace };

// The line settings the program programmed into the UART.
struct LineSettings {
    uint32_t rate = 9600;  // bits per second
    uint8_t data_bits = 8;
    Parity parity = Parity::kNone;
    bool two_stop_bits = false;
    bool dtr = false;
    bool rts = false;
};

class SerialLine {
public:
    virtual ~SerialLine() = default;

    // Looks at the host without waiting: accepts a client, reconnects,
    // notices a peer that went away, writes out bytes that wait.
    virtual void service() = 0;
    // Up to n received bytes, without waiting; 0 when none has arrived.
    // Bytes not asked for stay on the host side (in the socket or the line).
    virtual size_t receive(uint8_t* bytes, size_t n) = 0;
    // One byte for the far end. While the host side takes no more, waits a
    // bounded time; while the line is down, the byte is dropped.
    virtual void send(uint8_t byte) = 0;
    // Writes out what waits, for at most timeout_ms milliseconds.
    virtual void drain(int timeout_ms) = 0;
    // Rate, framing and the DTR and RTS lines, where the host line has them.
    virtual void apply(const LineSettings&) {}
    // CTS, DSR, RI and DCD as the modem status register's high nibble.
    virtual uint8_t modem_lines() = 0;
    // A far end is there (a peer holds the pty, a client is connected).
    virtual bool up() const = 0;
};

// Nothing attached: bytes sent are dropped, nothing arrives, no modem lines.
class NoLine final : public SerialLine {
public:
    void service() override {}
    size_t receive(uint8_t*, size_t) override { return 0; }
    void send(uint8_t) override {}
    void drain(int) override {}
    uint8_t modem_lines() override { return 0; }
    bool up() const override { return false; }
};

}  // namespace vex::platform
