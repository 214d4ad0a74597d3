// Serial channels: a channel opened on COM1: or COM2: owns that port. Its
// receive buffer is the channel's record buffer, filled by the port's
// receive interrupt routine; bytes go out by polling the transmitter.
#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/core/runtime.h"
#include "runtime/core/str_buf.h"
#include "runtime/files/files_state.h"

namespace vex::files {

// Receive buffers hold at most this many bytes (the record length operand).
constexpr int32_t kMaxReceiveBuffer = 32767;

// The name of a serial channel: after leading blanks COM, a port digit,
// optional blanks and a colon. Gives the digit and the option list after
// the colon.
bool parse_serial_name(std::string_view name, char& digit, std::string_view& options);

// Applies an option list (rate, parity, data bits, stop bits, DTR, RTS,
// comma-separated) over the settings; empty fields keep what is there.
void apply_serial_options(std::string_view list, SerialSettings& settings);

uint16_t serial_line_control(const SerialSettings& settings);
uint16_t serial_divisor(uint32_t rate);
uint8_t serial_modem_control(const SerialSettings& settings);

// Opens the serial channel `number` in `slot` (a fresh, unused slot) on the
// name's port: raises 1017 when the receive buffer cannot be had and 1 when
// the port cannot be used.
void open_serial_channel(Runtime& rt, Channel& slot, std::string_view name, int16_t number, int32_t record_length);

// Programs the port from the channel's settings; when not reconfiguring,
// also takes the port and installs the receive routine. 0, or 1 when the
// port cannot be used.
int serial_setup(Runtime& rt, Channel& channel, bool reconfigure);
// Gives the port back (modem control off, the old routine back in the vector).
void serial_release(Runtime& rt, Channel& channel);
void serial_write(Runtime& rt, Channel& channel, const uint8_t* bytes, uint32_t n);
uint32_t serial_bytes_waiting(Runtime& rt, Channel& channel);
// Up to n received bytes.
void serial_read(Runtime& rt, Channel& channel, double n, StrBuf& out);
uint16_t serial_status(Runtime& rt, Channel& channel);

}  // namespace vex::files
