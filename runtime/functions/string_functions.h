// The functions that take byte strings apart, search and build them.
// Counts and positions arrive as doubles and are truncated here; no
// result reads outside its source string, whatever the counts are.
#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/core/str_buf.h"

namespace vex {
struct Runtime;
struct PlainString;
}

namespace vex::functions {

// The middle-part, repeat and spaces functions never build more than this.
constexpr double kCountCap = 2048.0;

// 1-based position of t in s at or after start, else 0. An empty t (or one
// starting with NUL) finds the start itself.
double search_position(std::string_view s, std::string_view t, double start);

void left_part(std::string_view s, double n, StrBuf& out);
void right_part(std::string_view s, double n, StrBuf& out);
void middle_part(std::string_view s, double start, double n, StrBuf& out);
void repeat_byte(uint8_t byte, double n, StrBuf& out);
void upper_case(std::string_view s, StrBuf& out);

// The left-part and middle-part functions on a plain string whose counts
// are already read: only the blocks up to the last byte taken are walked,
// and only the bytes taken are copied.
void left_of_plain(const Runtime& rt, const PlainString& p, double n, StrBuf& out);
void middle_of_plain(const Runtime& rt, const PlainString& p, double start, double n, StrBuf& out);

double fn_char_code(Runtime& rt, StrBuf* out);     // 1
double fn_length(Runtime& rt, StrBuf* out);        // 5
double fn_search_from(Runtime& rt, StrBuf* out);   // 22
double fn_search(Runtime& rt, StrBuf* out);        // 23
double fn_character(Runtime& rt, StrBuf* out);     // 101
double fn_right_part(Runtime& rt, StrBuf* out);    // 102
double fn_left_part(Runtime& rt, StrBuf* out);     // 103
double fn_middle_part(Runtime& rt, StrBuf* out);   // 104
double fn_repeat(Runtime& rt, StrBuf* out);        // 106
double fn_spaces(Runtime& rt, StrBuf* out);        // 107
double fn_upper_case(Runtime& rt, StrBuf* out);    // 113

}  // namespace vex::functions
