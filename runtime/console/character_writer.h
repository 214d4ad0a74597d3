// The character writer: the one routine every byte of screen text passes
// through. Text and cell modes write at the hardware cursor with the BIOS
// video services; the wrap state carries a pending scroll or an automatic wrap
// from one call to the next.
#pragma once
#include <cstdint>

namespace vex {
struct Runtime;
}

namespace vex::console {

// Writes byte `ch` with attribute `attr` given wrap state `wrap`; returns the
// new wrap state (the caller stores it).
uint16_t character_writer(Runtime& rt, uint16_t attr, uint8_t ch, uint16_t wrap);

// The usual call: the text attribute, and the wrap state stored back.
void put_char(Runtime& rt, uint8_t ch);

// Mouse pointer around screen output (nothing without a mouse).
void hide_pointer(Runtime& rt);
void show_pointer(Runtime& rt);

}  // namespace vex::console
