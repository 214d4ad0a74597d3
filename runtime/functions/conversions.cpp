#include "runtime/functions/conversions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/functions/function_args.h"

namespace vex::functions {

namespace {

bool is_digit(uint8_t b) { return b >= '0' && b <= '9'; }
bool is_c_space(uint8_t b) { return b == ' ' || (b >= '\t' && b <= '\r'); }

// Digits are read from the last byte back, so separators and signs anywhere
// are simply passed over.
float hexadecimal_value(std::string_view s, size_t amp) {
    float value = 0, weight = 1;
    for (size_t i = s.size(); i-- > 0;) {
        if (i == amp || i == amp + 1) continue;  // the &H itself counts as spaces
        uint8_t b = static_cast<uint8_t>(s[i]);
        if (b >= 'a' && b <= 'f') b = static_cast<uint8_t>(b - 32);
        if (b <= 47) continue;
        int d = b - 48;
        if (d > 9) d = b - 55;
        value = value + static_cast<float>(d) * weight;
        weight = weight * 16.0f;
    }
    return value;
}

// Length of the longest beginning of s that is a plain decimal number
// (0 when there is none).
size_t decimal_prefix_length(std::string_view s) {
    const auto at = [&](size_t i) -> uint8_t { return i < s.size() ? static_cast<uint8_t>(s[i]) : 0; };
    size_t i = 0;
    while (is_c_space(at(i))) ++i;
    if (at(i) == '+' || at(i) == '-') ++i;
    size_t digits = 0;
    while (is_digit(at(i))) { ++i; ++digits; }
    if (at(i) == '.') {
        ++i;
        while (is_digit(at(i))) { ++i; ++digits; }
    }
    if (digits == 0) return 0;
    if (at(i) == 'e' || at(i) == 'E') {
        size_t j = i + 1;
        if (at(j) == '+' || at(j) == '-') ++j;
        if (is_digit(at(j))) {
            while (is_digit(at(j))) ++j;
            i = j;
        }
    }
    return i;
}

}  // namespace

double decimal_prefix_value(std::string_view s) {
    const size_t n = decimal_prefix_length(s);
    if (n == 0) return 0;
    StrBuf text;  // NUL-terminated copy of the number alone
    text.assign(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(n));
    text.reserve(text.len + 1)[text.len] = 0;
    return std::strtod(reinterpret_cast<const char*>(text.data()), nullptr);
}

float value_of_text(std::string_view s) {
    if (s.empty()) return 0;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i + 1 < s.size() && s[i] == '&' && (s[i + 1] == 'h' || s[i + 1] == 'H')) return hexadecimal_value(s, i);
    return static_cast<float>(decimal_prefix_value(s));
}

void integer_text(int16_t v, StrBuf& out) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, v >= 0 ? " %d" : "%d", v);
    out.assign(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(n));
}

void real_text(double x, StrBuf& out) {
    // The largest double takes 309 digits before the point; the text is
    // kept whole rather than cut at a fixed buffer size.
    char text[400];
    if (x == 0) x = 0;  // no "-0" for a negative zero
    int n = std::snprintf(text, sizeof text, x >= 0 ? " %f" : "%f", x);
    if (n < 0) n = 0;
    if (n >= static_cast<int>(sizeof text)) n = sizeof text - 1;

    int point = -1, last_significant = -1;
    bool has_e = false, fraction_digits = false;
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == 'E') has_e = true;
        if (c == '.' && point < 0) point = i;
        else if (point >= 0 && !has_e && c != '0') fraction_digits = true;
        if (c != '.' && c != 'E' && c != '0') last_significant = i;
    }
    if (!has_e) {
        if (!fraction_digits) {
            if (point >= 0) n = point;
        } else {
            n = last_significant + 1;
        }
    }
    out.assign(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(n));
}

double fn_value(Runtime& rt, StrBuf*) {
    StrBuf s;
    next_string(rt, s);
    return value_of_text(s.view());
}

double fn_number_text(Runtime& rt, StrBuf* out) {
    const Operand op = read_operand(rt);
    const double x = fetch_real(rt, op);
    switch (op.kind) {
    case kIntVar: case kIntElem: case kIntConst: case kIntVarF: case kIntElemF:
        integer_text(real_to_int16(x), *out);
        break;
    default:
        real_text(x, *out);
    }
    return 0;
}

}  // namespace vex::functions
