// Numbers from text (the value function) and text from numbers (the
// number-text function).
#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/core/str_buf.h"

namespace vex {
struct Runtime;
}

namespace vex::functions {

// &H hexadecimal after leading spaces, else a decimal number: sign, digits,
// point, exponent, up to the first byte that does not fit (0 without digits).
float value_of_text(std::string_view s);

// The decimal conversion alone, in double precision: the C library's strtod
// restricted to the plain decimal forms (no hexadecimal, infinity or NaN).
double decimal_prefix_value(std::string_view s);

// An integer operand: a space for non-negative values, then "%d".
void integer_text(int16_t v, StrBuf& out);
// Anything else: a space for non-negative values, then "%f" with its
// trailing fraction zeros (and a bare point) dropped.
void real_text(double x, StrBuf& out);

double fn_value(Runtime& rt, StrBuf* out);        // 11
double fn_number_text(Runtime& rt, StrBuf* out);  // 105

}  // namespace vex::functions
