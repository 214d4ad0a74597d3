// The number texts of the print statements, built in fixed buffers.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vex::console {

constexpr size_t kNumberBufferSize = 128;

// Integer item: "%d" of the low 16 bits (long_flag false) or "%ld" of all 32,
// with a space in front when the 32-bit value is not negative, and a space after.
// Returns the length written into buf (NUL-terminated).
size_t format_integer_item(char* buf, int32_t value, bool long_flag);

// "%10.7g" of the value with every space removed (no spaces added).
size_t format_real_text(char* buf, float value);

// Real item: as format_real_text, with a space in front when the value is
// not negative (zero included) and a space after.
size_t format_real_item(char* buf, float value);

// A field of formatted print, as scanned at the format position.
struct Field {
    int chars = 0;     // n: '#', '.' and ',' taken
    int commas = 0;    // k
    int decimals = 0;  // d: characters after the last '.'
    int width = 0;     // w: n - k when n > k, else n
};

// Scans the field starting at `p` (stops at the first byte that is not '#', '.' or ',').
Field scan_field(const uint8_t* p, size_t available);

// The field formatter: value v (already single precision) into the field
// characters `field` (`field_len` of them). Writes at most `cap` bytes to
// out and returns the count.
size_t format_field(char* out, size_t cap, double v, const Field& f, const uint8_t* field, size_t field_len);

}  // namespace vex::console
