// The texts the channel print and channel write statements send to a file
// channel. The channel statements themselves (channel search, modes, the
// byte output and the channel's column) belong to the file channels.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vex::console {

// Channel print of a numeric item: kinds 6, 7, 8, 70 and 71 as "%d" of the
// 16-bit value, every other kind (longs included) as "%10.7g" of the
// single-precision value without spaces; a space in front when not
// negative, and one after. Returns the length (NUL-terminated in buf).
size_t channel_print_number(char* buf, uint8_t kind, double value);

// Channel write of a numeric item: the same texts with no spaces added.
size_t channel_write_number(char* buf, uint8_t kind, double value);

// Spaces the zone separator of channel print (opcode 235) writes at a 1-based column.
int channel_zone_spaces(int16_t column);

}  // namespace vex::console
