/*
 * Runs the string functions directly on byte strings, with no runtime behind them, and compares
 * the bytes they leave in a StrBuf or the position they return. Starts and counts are passed as
 * doubles, so the tables mix fractions, negatives and values past the end. Within a test one
 * StrBuf takes the result of call after call, so a function must replace the length and contents
 * left by the one before.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/functions/string_functions.h"

namespace vex::functions {
namespace {

using namespace std::string_literals;

// Goes by the buffer's length, so NUL bytes inside a result take part in the comparison.
std::string text(const StrBuf& b) { return std::string(b.view()); }

TEST(Search, TableOfCases) {
    const struct { std::string s, t; double start, expected; } cases[] = {
        {"abc", "", 7, 7},           // the empty string is found at the start, whatever it is
        {"abc", "\0x"s, 2.5, 2.5},   // so is one starting with NUL
        {"abc", "b", 3, 0},
        {"abc", "b", 1, 2},
        {"abcabc", "bc", 3, 5},
        {"abcabc", "bc", 2.5, 2},    // a fractional start is truncated
        {"abc", "cd", 1, 0},         // a partial match at the end fails
        {"abc", "c\0"s, 1, 3},       // ... except against the terminating NUL
        {"abc", "a", 4, 0},
        {"", "a", 1, 0},
        {"abc", "a", 0, 1},          // a start below 1 searches from the first byte
        {"abc", "a", -5, 1},
        {"aXa\xff", "\xff", 1, 4},   // bytes compare unsigned
    };
    for (const auto& c : cases) {
        EXPECT_EQ(search_position(c.s, c.t, c.start), c.expected) << c.s << " / " << c.t << " from " << c.start;
    }
}

TEST(LeftRightMiddle, TableOfCases) {
    StrBuf out;
    // RIGHT's start is truncated after the subtraction: for "abcde" and 2.5 it is 5 - 2.5 + 1 =
    // 3.5, so 3, and two bytes from there are "cd", not "de".
    const struct { const char* s; double n; const char* left; const char* right; } lr[] = {
        {"abc", 5, "abc", "abc"}, {"abc", 0, "", ""}, {"abc", 1.9, "a", "b"}, {"abcde", 2, "ab", "de"},
        {"abcde", 2.5, "ab", "cd"}, {"abc", -1, "", ""}, {"abc", -1e9, "", ""}, {"", 1, "", ""},
        {"abc", 3, "abc", "abc"},
    };
    for (const auto& c : lr) {
        left_part(c.s, c.n, out);
        EXPECT_EQ(text(out), c.left) << c.s << " " << c.n;
        right_part(c.s, c.n, out);
        EXPECT_EQ(text(out), c.right) << c.s << " " << c.n;
    }

    // Positions below 1 use up the count without giving bytes: from -1 with count 4 the positions
    // are -1, 0, 1 and 2, which leaves "ab".
    const struct { const char* s; double start, n; const char* expected; } mid[] = {
        {"abcde", 5, 3, "e"}, {"abcde", 6, 1, ""}, {"abcde", 2, 100000, "bcde"}, {"abcde", 1, 0, ""},
        {"abcde", 2.7, 2, "bc"}, {"abcde", 0, 3, "ab"}, {"abcde", -10, 3, ""}, {"abcde", -1, 4, "ab"},
        {"abcde", 2, -3, ""}, {"", 0, 5, ""},
    };
    for (const auto& c : mid) {
        middle_part(c.s, c.start, c.n, out);
        EXPECT_EQ(text(out), c.expected) << c.s << " " << c.start << " " << c.n;
    }
}

TEST(MiddlePart, CountIsCappedAt2048) {
    const std::string s(5000, 'q');
    StrBuf out;
    middle_part(s, 1, 4000, out);
    EXPECT_EQ(out.len, 2048u);
    // Here the end of the text is the limit: 5000 - 4000 + 1 = 1001 bytes, under the cap.
    middle_part(s, 4000, 4000, out);
    EXPECT_EQ(out.len, 1001u);
}

TEST(RepeatAndSpaces, CountsAndCap) {
    StrBuf out;
    repeat_byte('x', 3, out);
    EXPECT_EQ(text(out), "xxx");
    repeat_byte(0, 3, out);
    EXPECT_EQ(text(out), "\0\0\0"s);
    repeat_byte('a', 5000, out);
    EXPECT_EQ(out.len, 2048u);
    repeat_byte('a', 0.9, out);
    EXPECT_EQ(out.len, 0u);
    // -131071 is -2 * 65536 + 1.
    repeat_byte('a', -131071, out);  // not a low-16-bit count of 1
    EXPECT_EQ(out.len, 0u);
}

TEST(UpperCase, OnlyAsciiLetters) {
    StrBuf out;
    upper_case("a1z{", out);
    EXPECT_EQ(text(out), "A1Z{");
    upper_case("`az{\x81\x82\0b"s, out);  // code page 437 letters stay
    EXPECT_EQ(text(out), "`AZ{\x81\x82\0B"s);
}

}  // namespace
}  // namespace vex::functions
