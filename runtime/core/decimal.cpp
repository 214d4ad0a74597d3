/*
 * Scans number text by hand so that only the accepted prefix counts: the real reader copies it to
 * a buffer for strtod, the long reader adds up the digits itself.
 */
#include "runtime/core/decimal.h"

#include <cstdlib>
#include <string>

namespace vex {
namespace {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

double decimal_to_real(const char* s, size_t n) {
    size_t i = 0;
    while (i < n && is_blank(s[i])) ++i;
    std::string number;
    if (i < n && (s[i] == '+' || s[i] == '-')) number.push_back(s[i++]);
    size_t digits = 0;
    while (i < n && is_digit(s[i])) { number.push_back(s[i++]); ++digits; }
    if (i < n && s[i] == '.') {
        number.push_back(s[i++]);
        while (i < n && is_digit(s[i])) { number.push_back(s[i++]); ++digits; }
    }
    // Digits on both sides of the point count, so ".5" is a number while "-" and "." give 0.
    if (digits == 0) return 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        // A D exponent is rewritten with e, which strtod understands. It is kept only if a digit
        // follows: "2E+" reads as 2.
        std::string exponent = "e";
        if (j < n && (s[j] == '+' || s[j] == '-')) exponent.push_back(s[j++]);
        if (j < n && is_digit(s[j])) {
            while (j < n && is_digit(s[j])) exponent.push_back(s[j++]);
            number += exponent;
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

int32_t decimal_to_long(const char* s, size_t n) {
    size_t i = 0;
    while (i < n && is_blank(s[i])) ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Unsigned, so that overflow is defined: 4294967297 becomes 1.
    uint32_t value = 0;
    while (i < n && is_digit(s[i])) value = value * 10u + static_cast<uint32_t>(s[i++] - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // namespace vex
