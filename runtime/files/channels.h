// The channel table's services for the other statements: finding a channel,
// the one-byte channel output of the print and write statements, closing.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/dos/dos_error.h"
#include "runtime/core/error_table.h"
#include "runtime/core/operands.h"
#include "runtime/core/runtime.h"

namespace vex {

// Closes every open channel as the close statement with number 0 does (end
// markers written, data flushed). For the end of the run: it raises nothing;
// data that could not be written is reported on the host's standard error.
// Returns false when some channel's data could not be written.
bool close_all_channels(Runtime& rt);

}  // namespace vex

namespace vex::files {

// Runtime error of a write the host refused (disk full, file size limit,
// device error): the run ends, the data is not silently dropped.
constexpr uint16_t kErrFileWriteFailed = kErrWriteRefused;

// Slot-order search for an open channel with that number; nullptr: none.
Channel* find_channel(Runtime& rt, int16_t number);

// The channel byte output: one byte to the channel's handle, or to a serial
// channel's port. Ends the run with
// kErrFileWriteFailed when the host refuses the data.
void channel_byte_output(Runtime& rt, Channel& channel, uint8_t byte);

// Bytes to a channel's handle, with the same failure handling.
void channel_write(Runtime& rt, Channel& channel, const uint8_t* bytes, uint32_t n);

// Closes one channel (end marker for output and append). Returns the first
// failure of writing its data.
platform::DosError close_channel(Runtime& rt, Channel& channel);

// Ends the run for a write the host refused on a channel.
[[noreturn]] void write_failed(Runtime& rt, const Channel& channel, platform::DosError error);

// The name a statement takes: the text up to its first NUL byte.
std::string_view name_text(const uint8_t* text, uint32_t len);

}  // namespace vex::files
