/*
 * Makes the text of a number for a file channel. One shared routine picks the integer or
 * single-precision form from the operand kind and reports the sign, which print uses to choose its
 * leading space.
 */
#include "runtime/console/channel_text.h"

#include <cstdio>

#include "runtime/console/number_format.h"
#include "runtime/console/print_output.h"
#include "runtime/core/operands.h"

namespace vex::console {
namespace {

bool is_integer_kind(uint8_t kind) {
    return kind == kIntVar || kind == kIntElem || kind == kIntConst || kind == kIntVarF || kind == kIntElemF;
}

size_t number_text(char* buf, uint8_t kind, double value, bool& negative) {
    if (is_integer_kind(kind)) {
        const int16_t v = real_to_int16(value);
        negative = v < 0;
        return static_cast<size_t>(std::snprintf(buf, kNumberBufferSize, "%d", v));
    }
    const float f = static_cast<float>(value);
    // The sign is tested after narrowing, so a negative double too small for a float counts as not
    // negative.
    negative = f < 0;
    return format_real_text(buf, f);
}

}  // namespace

size_t channel_print_number(char* buf, uint8_t kind, double value) {
    bool negative = false;
    size_t n = 0;
    // Formatted apart from buf because the sign is known only afterwards: integer 5 becomes " 5 "
    // and -5 becomes "-5 ", length 3 both times.
    char text[kNumberBufferSize];
    const size_t len = number_text(text, kind, value, negative);
    if (!negative) buf[n++] = ' ';
    for (size_t i = 0; i < len; ++i) buf[n++] = text[i];
    buf[n++] = ' ';
    buf[n] = '\0';
    return n;
}

size_t channel_write_number(char* buf, uint8_t kind, double value) {
    bool negative = false;
    return number_text(buf, kind, value, negative);
}

int channel_zone_spaces(int16_t column) { return zone_stop(column) - column; }

}  // namespace vex::console
