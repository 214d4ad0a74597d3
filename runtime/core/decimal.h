// Decimal text to numbers, as the DATA reader and the value function read them:
// the longest prefix of the form [blanks][sign]digits[.digits][E|D[sign]digits],
// nothing else (no hexadecimal, no "inf" or "nan" words).
#pragma once
#include <cstddef>
#include <cstdint>

namespace vex {

double decimal_to_real(const char* text, size_t len);
// Accumulates digits in 32 bits; overflow wraps.
int32_t decimal_to_long(const char* text, size_t len);

}  // namespace vex
