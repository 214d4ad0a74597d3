// Output of the print statements: to the printer while the printer output
// flag is set, else through the character writer with the mouse pointer hidden.
#pragma once
#include <cstdint>

namespace vex {
struct Runtime;
struct StrBuf;
}

namespace vex::console {

// CR through the character writer, or CR LF to the printer (the printer
// column is left to the caller).
void print_newline(Runtime& rt);

// Each byte to the printer (printer column + 1 each) or through the character writer.
void print_bytes(Runtime& rt, const uint8_t* bytes, uint32_t count);
// The print statements' text cursor column after `count` bytes on the screen.
void advance_text_cursor(Runtime& rt, uint32_t count);

// A byte to the printer device.
void printer_byte(Runtime& rt, uint8_t b);

// The number formatters; on the screen the text cursor column advances by the bytes written.
void print_integer(Runtime& rt, int32_t value, bool long_flag);
void print_real(Runtime& rt, float value);

// The print-zone stop for a 1-based column: 15, 29, 43, 57 or 71, or the column above 71.
int16_t zone_stop(int16_t column);

}  // namespace vex::console
