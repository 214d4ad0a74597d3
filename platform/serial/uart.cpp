/*
 * Models the chip as plain register state, with no transmit delay. The program side uses read()
 * and write(), and a read can change state too, since taking the data byte or a status clears
 * bits. The line side calls receive() and set_modem_lines(), and has to act on the WriteEffect of
 * each write, because a transmitted byte is not kept here.
 */
#include "platform/serial/uart.h"

namespace vex::platform {

uint8_t Uart::read(int offset) {
    switch (offset & 7) {
    case kUartData:
        if (latch_open()) return static_cast<uint8_t>(divisor_ & 0xFF);
        // This also drops the interrupt request, which is derived from this bit.
        line_status_ &= static_cast<uint8_t>(~kLsrDataReady);
        return receive_;
    case kUartInterruptEnable:
        if (latch_open()) return static_cast<uint8_t>(divisor_ >> 8);
        return interrupt_enable_;
    case kUartInterruptId:
        // Bit 0 clear: an interrupt is pending; 0x04 names received data.
        return interrupt_requested() ? 0x04 : 0x01;
    case kUartLineControl: return line_control_;
    case kUartModemControl: return modem_control_;
    case kUartLineStatus: {
        const uint8_t status = line_status_;
        line_status_ &= static_cast<uint8_t>(~kLsrOverrun);  // error bits clear on reading
        return status;
    }
    case kUartModemStatus: {
        const uint8_t status = modem_status_;
        // Clears only the change flags: a status of 0x32 is returned once, then 0x30 remains.
        modem_status_ &= 0xF0;
        return status;
    }
    default: return scratch_;
    }
}

Uart::WriteEffect Uart::write(int offset, uint8_t value) {
    WriteEffect effect;
    switch (offset & 7) {
    case kUartData:
        if (latch_open()) {
            divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
            effect.settings_changed = true;
        } else {
            // The line side takes the byte at once, so the transmitter is
            // empty again when the program next looks.
            effect.transmitted = true;
            effect.byte = value;
        }
        break;
    case kUartInterruptEnable:
        if (latch_open()) {
            // Replaces the high byte alone: writing 0x01 over the initial 12 (0x000C) gives
            // 0x010C, which is 268.
            divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
            effect.settings_changed = true;
        } else {
            interrupt_enable_ = value & 0x0F;
        }
        break;
    case kUartLineControl:
        // Bit 7 only opens the divisor latch, so switching it alone is not reported as a change.
        effect.settings_changed = (line_control_ & 0x7F) != (value & 0x7F);
        line_control_ = value;
        break;
    case kUartModemControl:
        effect.settings_changed = modem_control_ != (value & 0x1F);
        modem_control_ = value & 0x1F;
        break;
    case kUartScratch: scratch_ = value; break;
    default: break;  // the status registers are read-only
    }
    return effect;
}

void Uart::receive(uint8_t byte) {
    if (holds_received_byte()) line_status_ |= kLsrOverrun;
    receive_ = byte;
    line_status_ |= kLsrDataReady;
}

void Uart::set_modem_lines(uint8_t lines) {
    lines &= 0xF0;
    const uint8_t old = modem_status_ & 0xF0;
    uint8_t delta = modem_status_ & 0x0F;
    // Flags already set are kept, so changes add up between two reads. Lines going from 0x10 to
    // 0x30 give a status of 0x32.
    if ((old ^ lines) & kMsrCts) delta |= 0x01;
    if ((old ^ lines) & kMsrDsr) delta |= 0x02;
    if ((old & kMsrRing) && !(lines & kMsrRing)) delta |= 0x04;  // trailing edge of the ring
    if ((old ^ lines) & kMsrCarrier) delta |= 0x08;
    modem_status_ = static_cast<uint8_t>(lines | delta);
}

}  // namespace vex::platform
