// One 8250/16450 UART as a program sees it through its eight I/O ports:
// the divisor latch, line and modem control, line and modem status, the
// interrupt enable register and the one-byte receive and transmit registers.
// The line side (the host connection) hands it received bytes and takes the
// bytes the program transmits.
#pragma once
#include <cstdint>

namespace vex::platform {

enum UartRegister : int {
    kUartData = 0,             // receive / transmit; divisor low byte while the latch is open
    kUartInterruptEnable = 1,  // divisor high byte while the latch is open
    kUartInterruptId = 2,
    kUartLineControl = 3,
    kUartModemControl = 4,
    kUartLineStatus = 5,
    kUartModemStatus = 6,
    kUartScratch = 7,
};

enum : uint8_t {
    kLcrDivisorLatch = 0x80,
    kLsrDataReady = 0x01,
    kLsrOverrun = 0x02,
    kLsrHoldingEmpty = 0x20,
    kLsrShiftEmpty = 0x40,
    kMcrDtr = 0x01,
    kMcrRts = 0x02,
    kMcrOut2 = 0x08,  // gates the interrupt line on a PC
    kIerReceived = 0x01,
    kMsrCts = 0x10,
    kMsrDsr = 0x20,
    kMsrRing = 0x40,
    kMsrCarrier = 0x80,
};

class Uart {
public:
    // What a register write did that the line side has to follow.
    struct WriteEffect {
        bool transmitted = false;  // `byte` went into the transmitter
        uint8_t byte = 0;
        bool settings_changed = false;  // divisor, line control or modem control
    };

    uint8_t read(int offset);
    WriteEffect write(int offset, uint8_t value);

    // A byte from the line into the receive register. A byte that finds the
    // register full replaces it and sets the overrun bit, as the chip does.
    void receive(uint8_t byte);
    bool holds_received_byte() const { return (line_status_ & kLsrDataReady) != 0; }

    // The modem's lines (CTS, DSR, RI, DCD in the high nibble); changes are
    // kept in the low nibble until the program reads the modem status.
    void set_modem_lines(uint8_t lines);

    // The interrupt output: a received byte waits, its interrupt is enabled
    // and OUT2 connects the chip to the interrupt controller.
    bool interrupt_requested() const { return holds_received_byte() && receive_interrupt_armed(); }
    bool receive_interrupt_armed() const {
        return (interrupt_enable_ & kIerReceived) && (modem_control_ & kMcrOut2);
    }

    uint16_t divisor() const { return divisor_; }
    uint8_t line_control() const { return line_control_; }
    uint8_t modem_control() const { return modem_control_; }
    uint8_t interrupt_enable() const { return interrupt_enable_; }

private:
    bool latch_open() const { return (line_control_ & kLcrDivisorLatch) != 0; }

    uint16_t divisor_ = 12;
    uint8_t line_control_ = 0;
    uint8_t modem_control_ = 0;
    uint8_t interrupt_enable_ = 0;
    uint8_t line_status_ = kLsrHoldingEmpty | kLsrShiftEmpty;
    uint8_t modem_status_ = 0;
    uint8_t receive_ = 0;
    uint8_t scratch_ = 0;
};

}  // namespace vex::platform
