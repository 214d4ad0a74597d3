/*
 * Carries bytes between a program's port accesses, the UARTs and the host lines. A transmitted
 * byte goes from out() straight to the line, while received bytes wait in host_bytes until
 * service() feeds them to the UART one at a time, running the interrupt routine for each. So
 * service() has to be called regularly for input to arrive. device_read and device_write use the
 * same lines without interrupts. Register changes only mark the settings as pending, and settle()
 * must come before a line is used.
 */
#include "platform/serial/serial_ports.h"

#include <chrono>
#include <thread>

#include "platform/serial/host_lines.h"
#include "platform/serial/serial_options.h"

namespace vex::platform {
namespace {

// Divisor 12 gives 115200 / 12 = 9600. A divisor of 0 counts as 65536, as in the hardware, which
// also avoids dividing by zero. Line control 0x1B reads as 8 data bits (5 + 3), one stop bit and
// even parity.
LineSettings settings_of(const Uart& uart) {
    LineSettings s;
    const uint32_t divisor = uart.divisor() == 0 ? 65536 : uart.divisor();
    s.rate = 115200 / divisor;
    const uint8_t lcr = uart.line_control();
    s.data_bits = static_cast<uint8_t>(5 + (lcr & 3));
    s.two_stop_bits = (lcr & 4) != 0;
    if (!(lcr & 0x08)) s.parity = Parity::kNone;
    else if (lcr & 0x20) s.parity = (lcr & 0x10) ? Parity::kSpace : Parity::kMark;
    else s.parity = (lcr & 0x10) ? Parity::kEven : Parity::kOdd;
    s.dtr = (uart.modem_control() & kMcrDtr) != 0;
    s.rts = (uart.modem_control() & kMcrRts) != 0;
    return s;
}

}  // namespace

// break_signal may be null; otherwise it must outlive this object, since the lines opened in
// configure() are given it too.
SerialPorts::SerialPorts(const std::atomic<int>* break_signal) : break_signal_(break_signal) {}

// What the program sent last still reaches the far end.
SerialPorts::~SerialPorts() { drain(1000); }

bool SerialPorts::configure(const SerialOptions& options, std::string& problem) {
    for (int p = 0; p < kPorts; ++p) {
        const std::string name = p == 0 ? "COM1" : "COM2";
        auto line = open_host_line(options.specs[p], name, break_signal_, problem);
        if (!line) {
            problem = "--com" + std::to_string(p + 1) + "=" + options.specs[p] + ": " + problem;
            return false;
        }
        // Each port is attached as soon as its line opens, so a failure at COM2 leaves COM1 on its
        // new line.
        attach(p, std::move(line));
    }
    return true;
}

void SerialPorts::attach(int port, std::unique_ptr<SerialLine> line) {
    Port& p = ports_[port];
    p.line = std::move(line);
    // Bytes read ahead from the old line go with it, while the UART keeps its registers, and the
    // new line is set from them at once.
    p.host_next = p.host_count = 0;
    p.settings_pending = false;
    p.line->apply(settings_of(p.uart));
}

uint8_t SerialPorts::in(uint16_t port) {
    if (port == kPicMask) return pic_mask_;
    for (int p = 0; p < kPorts; ++p) {
        if (port >= base(p) && port < base(p) + 8) {
            const int offset = port - base(p);
            // The line is asked at the moment of the read, so a program polling this register sees
            // a peer come or go without waiting for service().
            if (offset == kUartModemStatus) ports_[p].uart.set_modem_lines(ports_[p].line->modem_lines());
            return ports_[p].uart.read(offset);
        }
    }
    return 0xFF;
}

void SerialPorts::out(uint16_t port, uint8_t value) {
    if (port == kPicMask) {
        pic_mask_ = value;
        return;
    }
    if (port == kPicCommand) return;  // end of interrupt: routines do not nest here anyway
    for (int p = 0; p < kPorts; ++p) {
        if (port >= base(p) && port < base(p) + 8) {
            // The UART decides what a write meant, since the offset alone does not tell: the data
            // register's address also serves the divisor.
            const Uart::WriteEffect effect = ports_[p].uart.write(port - base(p), value);
            if (effect.settings_changed) ports_[p].settings_pending = true;
            if (effect.transmitted) {
                settle(p);
                ports_[p].line->send(effect.byte);
            }
            return;
        }
    }
}

void SerialPorts::settle(int p) {
    Port& port = ports_[p];
    if (!port.settings_pending) return;
    port.settings_pending = false;
    port.line->apply(settings_of(port.uart));
}

// Only the flag changes: a routine held back meanwhile gets its chance at the next service().
void SerialPorts::enable_interrupts() { interrupts_enabled_ = true; }

// vectors_ goes by interrupt number, not by port: index 0 is 0x0B, which is COM2, and index 1 is
// COM1.
InterruptRoutine SerialPorts::get_vector(uint8_t number) const {
    if (number == 0x0B) return vectors_[0];
    if (number == 0x0C) return vectors_[1];
    return {};
}

void SerialPorts::set_vector(uint8_t number, InterruptRoutine routine) {
    if (number == 0x0B) vectors_[0] = routine;
    if (number == 0x0C) vectors_[1] = routine;
}

// A refused interrupt is not recorded anywhere. The byte stays in the UART, and the next
// service_port() tries again.
void SerialPorts::raise_interrupt(int p) {
    if (!interrupts_enabled_ || in_service_ >= 0 || !ports_[p].uart.interrupt_requested()) return;
    // A set bit blocks the port: from the initial 0xB8, writing 0xA8 clears 0x10 and lets COM1
    // through while COM2 stays masked.
    if (pic_mask_ & irq_bit(p)) return;
    const InterruptRoutine routine = get_vector(vector(p));
    if (!routine.run) return;
    // Set before the call, so that a service() made from inside the routine returns at once
    // instead of entering it again.
    in_service_ = p;
    routine.run(routine.context);
    in_service_ = -1;
}

void SerialPorts::service_port(int p) {
    Port& port = ports_[p];
    settle(p);
    port.line->service();
    port.uart.set_modem_lines(port.line->modem_lines());
    // Until a program has armed the port's receive interrupt, what the host
    // sends stays with the host: a byte parked in the receive register
    // would be thrown away by the set-up's clearing read.
    if (!port.uart.receive_interrupt_armed()) return;
    for (;;) {
        if (port.uart.holds_received_byte()) {
            raise_interrupt(p);
            if (port.uart.holds_received_byte()) return;  // no routine took it: the rest waits
        }
        // The line is read again only when the buffer has run out, which keeps bytes in order and
        // leaves the rest with the host.
        if (port.host_next == port.host_count) {
            port.host_next = 0;
            port.host_count = port.line->receive(port.host_bytes.data(), port.host_bytes.size());
            if (port.host_count == 0) return;
        }
        port.uart.receive(port.host_bytes[port.host_next++]);
    }
}

void SerialPorts::service() {
    if (in_service_ >= 0) return;
    for (int p = 0; p < kPorts; ++p) service_port(p);
}

void SerialPorts::device_write(int port, const uint8_t* bytes, size_t n) {
    settle(port);
    // The line may hold back a short run without a line end, so the service() below is what pushes
    // it out.
    for (size_t i = 0; i < n; ++i) ports_[port].line->send(bytes[i]);
    // A DOS write is done when it returns: nothing stays queued for later.
    ports_[port].line->service();
}

size_t SerialPorts::device_read(int port, uint8_t* bytes, size_t n) {
    Port& p = ports_[port];
    settle(port);
    size_t got = 0;
    for (;;) {
        // Oldest bytes come first: the UART's, then the buffered ones, then the line's. With n =
        // 10, one byte in the UART and four buffered, the line is asked for at most five.
        if (got < n && p.uart.holds_received_byte()) bytes[got++] = p.uart.read(kUartData);
        while (got < n && p.host_next < p.host_count) bytes[got++] = p.host_bytes[p.host_next++];
        p.line->service();
        if (got < n) got += p.line->receive(bytes + got, n - got);
        // Any bytes at all end the wait, so a read may return fewer than n.
        if (got > 0 || n == 0 || !p.line->up()) return got;
        if (break_signal_ && break_signal_->load(std::memory_order_relaxed) != 0) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The ports take their turns, each with the full timeout, so the destructor's 1000 ms can come to
// about two seconds.
void SerialPorts::drain(int timeout_ms) {
    for (int p = 0; p < kPorts; ++p) {
        settle(p);
        ports_[p].line->drain(timeout_ms);
    }
}

}  // namespace vex::platform
