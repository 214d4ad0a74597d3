#include "runtime/functions/string_functions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/core/statement_layout.h"
#include "runtime/core/strings.h"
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

// An argument that reads nothing after its operand and runs no function, so
// it may be evaluated before the string argument ahead of it is read.
inline bool reads_no_code(Operand op) { return op.kind != kFunctionKind && !is_array_kind(op.kind); }

void read_whole(const Runtime& rt, const PlainString& p, StrBuf& out) { p.part(rt, 0, UINT32_MAX, 0, out); }

// The right-part function's bytes of a string of length len: `count` from `from`.
struct Span {
    uint32_t from, count;
};
Span right_span(uint32_t len, double n) {
    const double ls = static_cast<double>(len);
    if (!(ls >= n)) return {0, len};
    // Start and count are truncated separately, so a fractional count
    // takes its bytes one place before the end.
    const uint32_t m = count_within(n, len);
    const double k_real = std::trunc(ls - n);
    const uint32_t k = k_real <= 0 ? 0 : std::min(len, static_cast<uint32_t>(k_real));
    return {k, std::min(m, len - k)};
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
    const Span span = right_span(static_cast<uint32_t>(s.size()), n);
    out.assign(bytes(s) + span.from, span.count);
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

void left_of_plain(const Runtime& rt, const PlainString& p, double n, StrBuf& out) {
    // The first ceil(n) bytes decide ls >= n and hold the result; a NaN
    // count (never ls >= n) and one beyond every length take the whole text.
    const uint32_t need = n <= 0 ? 0 : n <= StrBuf::kMax ? static_cast<uint32_t>(std::ceil(n)) : UINT32_MAX;
    p.part(rt, 0, need, need, out);
    // left_part on those bytes, in place.
    if (static_cast<double>(out.len) >= n) out.len = count_within(n, out.len);
}

void middle_of_plain(const Runtime& rt, const PlainString& p, double start, double n, StrBuf& out) {
    out.clear();
    if (start > StrBuf::kMax) return;  // beyond every string's length
    if (n > kCountCap) n = kCountCap;
    const uint32_t m = count_within(n, static_cast<uint32_t>(kCountCap));
    const double first = std::isnan(start) ? 0 : std::trunc(start - 1);
    const double last = first + m;
    const double from = std::max(first, 0.0);
    if (!(last > from)) return;
    // The text must reach `start` as well: knowing its length up to there is enough.
    const uint32_t reach = std::isnan(start) || start <= 0 ? 0 : static_cast<uint32_t>(std::ceil(start));
    const uint32_t known = p.part(rt, static_cast<uint32_t>(from), static_cast<uint32_t>(last), reach, out);
    if (known < start) out.clear();  // false for a NaN start, as ls < start is
}

double fn_char_code(Runtime& rt, StrBuf*) {
    const Operand op = read_operand(rt);
    PlainString p;
    StrBuf s;
    if (plain_string(rt, op, p)) p.part(rt, 0, 1, 1, s);
    else fetch_string(rt, op, s);
    if (s.len == 0) runtime_error(rt, 1004, "character code of an empty string");
    return s.data()[0];
}

double fn_length(Runtime& rt, StrBuf*) {
    const Operand op = read_operand(rt);
    PlainString p;
    if (plain_string(rt, op, p)) return p.length(rt);
    StrBuf s;
    fetch_string(rt, op, s);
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

// The part functions read a plain string argument after their counts when
// the counts read no code (nothing can change the string meanwhile), and
// then only as much of it as the result needs; any other argument, or a
// count that may run code, has the string read whole first.

double fn_right_part(Runtime& rt, StrBuf* out) {
    const Operand op = read_operand(rt);
    PlainString p;
    StrBuf s;
    if (!plain_string(rt, op, p)) {
        fetch_string(rt, op, s);
        right_part(s.view(), next_real(rt), *out);
        return 0;
    }
    const Operand count = read_operand(rt);
    if (!reads_no_code(count)) {
        read_whole(rt, p, s);
        right_part(s.view(), fetch_real(rt, count), *out);
        return 0;
    }
    const Span span = right_span(p.length(rt), fetch_real(rt, count));
    p.part(rt, span.from, span.from + span.count, 0, *out);
    return 0;
}

double fn_left_part(Runtime& rt, StrBuf* out) {
    const Operand op = read_operand(rt);
    PlainString p;
    StrBuf s;
    if (!plain_string(rt, op, p)) {
        fetch_string(rt, op, s);
        left_part(s.view(), next_real(rt), *out);
        return 0;
    }
    const Operand count = read_operand(rt);
    if (!reads_no_code(count)) {
        read_whole(rt, p, s);
        left_part(s.view(), fetch_real(rt, count), *out);
        return 0;
    }
    left_of_plain(rt, p, fetch_real(rt, count), *out);
    return 0;
}

double fn_middle_part(Runtime& rt, StrBuf* out) {
    const Operand op = read_operand(rt);
    PlainString p;
    StrBuf s;
    if (!plain_string(rt, op, p)) {
        fetch_string(rt, op, s);
        const double start = next_real(rt);
        const double n = next_real(rt);
        middle_part(s.view(), start, n, *out);
        return 0;
    }
    const Operand start_op = read_operand(rt);
    if (!reads_no_code(start_op)) {
        read_whole(rt, p, s);
        const double start = fetch_real(rt, start_op);
        const double n = next_real(rt);
        middle_part(s.view(), start, n, *out);
        return 0;
    }
    const double start = fetch_real(rt, start_op);
    const Operand count = read_operand(rt);
    if (!reads_no_code(count)) {
        read_whole(rt, p, s);
        middle_part(s.view(), start, fetch_real(rt, count), *out);
        return 0;
    }
    middle_of_plain(rt, p, start, fetch_real(rt, count), *out);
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
