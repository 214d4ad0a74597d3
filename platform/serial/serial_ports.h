// The machine's two serial ports (COM1 at 0x3F8 on IRQ 4, COM2 at 0x2F8 on
// IRQ 3) with the part of the interrupt controller and the vector table they
// use. Each port is a UART attached to a host line. Host bytes move into the
// UART only while its receive register is empty, and its interrupt routine
// takes them from there: a program that reads slowly leaves the rest waiting
// on the host side.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/serial/serial_line.h"
#include "platform/serial/uart.h"

namespace vex::platform {

// An interrupt routine as a vector holds it: a function and its data.
struct InterruptRoutine {
    void (*run)(void* context) = nullptr;
    void* context = nullptr;
};

struct SerialOptions;

class SerialPorts {
public:
    static constexpr int kPorts = 2;
    static constexpr uint16_t kPicCommand = 0x20;
    static constexpr uint16_t kPicMask = 0x21;
    static constexpr uint8_t kEndOfInterrupt = 0x20;

    explicit SerialPorts(const std::atomic<int>* break_signal = nullptr);
    ~SerialPorts();
    SerialPorts(const SerialPorts&) = delete;
    SerialPorts& operator=(const SerialPorts&) = delete;

    // Attaches the ports as the --com1= and --com2= options say; false with
    // `problem` set when one cannot be attached.
    bool configure(const SerialOptions& options, std::string& problem);
    // Attaches a line to a port (0 or 1) in place of what it had.
    void attach(int port, std::unique_ptr<SerialLine> line);

    static uint16_t base(int port) { return port == 0 ? 0x3F8 : 0x2F8; }
    static uint8_t vector(int port) { return port == 0 ? 0x0C : 0x0B; }
    static uint8_t irq_bit(int port) { return port == 0 ? 0x10 : 0x08; }

    // Port input and output: the UARTs' registers and the interrupt
    // controller's command and mask ports; anything else reads 0xFF.
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);

    // Interrupts off and on (cli, sti): while off, no routine runs.
    void disable_interrupts() { interrupts_enabled_ = false; }
    void enable_interrupts();

    InterruptRoutine get_vector(uint8_t number) const;
    void set_vector(uint8_t number, InterruptRoutine routine);

    // Moves what the host lines hold into the UARTs and runs their
    // interrupt routines; writes out bytes that wait for the host.
    void service();
    // Writes out what waits for the host lines, for at most timeout_ms each.
    void drain(int timeout_ms);

    // DOS's serial device (AUX or COM1 opened as a file): bytes go straight
    // to the port's line and are taken from it polled, as the BIOS serial
    // services do. A read waits for at least one byte while a far end is
    // there; 0 when none is, or on a break.
    void device_write(int port, const uint8_t* bytes, size_t n);
    size_t device_read(int port, uint8_t* bytes, size_t n);

    const Uart& uart(int port) const { return ports_[port].uart; }

private:
    struct Port {
        Uart uart;
        std::unique_ptr<SerialLine> line = std::make_unique<NoLine>();
        // Bytes taken from the host line and not yet in the UART: at most
        // one read's worth, taken only when this is empty.
        std::array<uint8_t, 256> host_bytes{};
        size_t host_next = 0, host_count = 0;
        uint8_t modem_lines = 0;
        // The registers changed since the line was last set. A set-up
        // writes the divisor a byte at a time and passes through other line
        // controls on the way; the line is set once, to where it ends up,
        // before the port is next used.
        bool settings_pending = false;
    };

    void service_port(int p);
    void settle(int p);
    // Runs the routine of the port's vector when its interrupt line is
    // raised, unmasked and interrupts are on.
    void raise_interrupt(int p);

    const std::atomic<int>* break_signal_;
    std::array<Port, kPorts> ports_{};
    std::array<InterruptRoutine, 2> vectors_{};  // 0x0B and 0x0C
    uint8_t pic_mask_ = 0xB8;                    // the BIOS leaves both serial IRQs masked
    bool interrupts_enabled_ = true;
    int in_service_ = -1;  // the port whose routine runs (no nesting)
};

}  // namespace vex::platform
