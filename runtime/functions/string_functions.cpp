#include "runtime/functions/string_functions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/functions/function_args.h"

namespace vex::functions {

namespace {

const uint8_t* bytes(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// A count as a number of bytes between 0 and `limit`; below 1 (and NaN) is none.
uint32_t count_within(double n, uint32_t limit) {
    if (!(n >= 1)) return 0;
    const double c = std::trunc(n);
    return c >= limit ? limit : static_cast<uint32_t>(c);
}

// The byte the search compares at position p of s: past the end the first
// one is the string's terminating NUL, and nothing further matches.
inline int byte_at(std::string_view s, size_t p) {
    if (p < s.size()) return static_cast<uint8_t>(s[p]);
    return p == s.size() ? 0 : -1;
}

}  // namespace

double search_position(std::string_view s, std::string_view t, double start) {
    if (t.empty() || t[0] == '\0') return start;
    // A start below 1 searches from the first byte.
    int32_t i = to_int16(start - 1);
    if (i < 0) i = 0;
    const size_t ls = s.size(), lt = t.size();
    for (size_t at = static_cast<size_t>(i); at < ls; ++at) {
        if (s[at] != t[0]) continue;
        size_t k = 1;
        while (k < lt && byte_at(s, at + k) == static_cast<uint8_t>(t[k])) ++k;
        if (k == lt) return static_cast<double>(at + 1);
    }
    return 0;
}

void left_part(std::string_view s, double n, StrBuf& out) {
    const double ls = static_cast<double>(s.size());
    if (ls >= n) {
        out.assign(bytes(s), count_within(n, static_cast<uint32_t>(s.size())));
    } else {
        out.assign(s);
    }
}

void right_part(std::string_view s, double n, StrBuf& out) {
    const double ls = static_cast<double>(s.size());
    if (!(ls >= n)) {
        out.assign(s);
        return;
    }
    // Start and count are truncated separately, so a fractional count
    // takes its bytes one place before the end.
    const uint32_t len = static_cast<uint32_t>(s.size());
    const uint32_t m = count_within(n, len);
    const double k_real = std::trunc(ls - n);
    const uint32_t k = k_real <= 0 ? 0 : std::min(len, static_cast<uint32_t>(k_real));
    out.assign(bytes(s) + k, std::min(m, len - k));
}

void middle_part(std::string_view s, double start, double n, StrBuf& out) {
    out.clear();
    const double ls = static_cast<double>(s.size());
    if (ls < start) return;
    if (n > kCountCap) n = kCountCap;
    const uint32_t m = count_within(n, static_cast<uint32_t>(kCountCap));
    // Positions before the first byte (a start below 1) take no bytes but
    // still use up the count.
    const double first = std::isnan(start) ? 0 : std::trunc(start - 1);
    const double last = first + m;  // one past the last position taken
    const double from = std::max(first, 0.0);
    const double to = std::min(last, ls);
    if (to <= from) return;
    out.assign(bytes(s) + static_cast<uint32_t>(from), static_cast<uint32_t>(to - from));
}

void repeat_byte(uint8_t byte, double n, StrBuf& out) {
    if (n > kCountCap) n = kCountCap;
    const uint32_t m = count_within(n, static_cast<uint32_t>(kCountCap));
    std::memset(out.reserve(m), byte, m);
    out.len = m;
}

void upper_case(std::string_view s, StrBuf& out) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(s.size(), StrBuf::kMax));
    uint8_t* d = out.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t b = static_cast<uint8_t>(s[i]);
        d[i] = (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 32) : b;
    }
    out.len = n;
}

double fn_char_code(Runtime& rt, StrBuf*) {
    StrBuf s;
    next_string(rt, s);
    if (s.len == 0) runtime_error(rt, 1004, "character code of an empty string");
    return s.data()[0];
}

double fn_length(Runtime& rt, StrBuf*) {
    StrBuf s;
    next_string(rt, s);
    return s.len;
}

double fn_search_from(Runtime& rt, StrBuf*) {
    const double start = next_real(rt);
    StrBuf s, t;
    next_string(rt, s);
    next_string(rt, t);
    return search_position(s.view(), t.view(), start);
}

double fn_search(Runtime& rt, StrBuf*) {
    StrBuf s, t;
    next_string(rt, s);
    next_string(rt, t);
    return search_position(s.view(), t.view(), 1);
}

double fn_character(Runtime& rt, StrBuf* out) {
    const uint8_t b = static_cast<uint8_t>(real_to_int32(next_real(rt)));
    out->assign(&b, 1);
    return 0;
}

double fn_right_part(Runtime& rt, StrBuf* out) {
    StrBuf s;
    next_string(rt, s);
    right_part(s.view(), next_real(rt), *out);
    return 0;
}

double fn_left_part(Runtime& rt, StrBuf* out) {
    StrBuf s;
    next_string(rt, s);
    left_part(s.view(), next_real(rt), *out);
    return 0;
}

double fn_middle_part(Runtime& rt, StrBuf* out) {
    StrBuf s;
    next_string(rt, s);
    const double start = next_real(rt);
    const double n = next_real(rt);
    middle_part(s.view(), start, n, *out);
    return 0;
}

double fn_repeat(Runtime& rt, StrBuf* out) {
    const double n = next_real(rt);
    const Operand op = read_operand(rt);
    uint8_t byte;
    if (is_string_operand(op)) {
        StrBuf s;
        fetch_string(rt, op, s);
        byte = s.len ? s.data()[0] : 0;  // an empty string gives its terminating NUL
    } else {
        byte = static_cast<uint8_t>(real_to_int32(fetch_real(rt, op)));
    }
    repeat_byte(byte, n, *out);
    return 0;
}

double fn_spaces(Runtime& rt, StrBuf* out) {
    repeat_byte(' ', next_real(rt), *out);
    return 0;
}

double fn_upper_case(Runtime& rt, StrBuf* out) {
    StrBuf s;
    next_string(rt, s);
    upper_case(s.view(), *out);
    return 0;
}

}  // namespace vex::functions
