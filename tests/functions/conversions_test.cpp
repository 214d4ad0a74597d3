/*
 * Checks the conversions between text and numbers in both directions. Tables pin the edge cases,
 * and sweeps of 5000 random values compare the results with the C library's strtod and printf. The
 * generators have fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "runtime/functions/conversions.h"

namespace vex::functions {
namespace {

// In the &h form a space or minus sign is passed over, so "&h1 2" is 0x12 = 18, and G counts as
// the next digit after F, 16. The decimal form stops at the first character that does not fit, and
// words strtod would accept, such as "inf", give 0.
TEST(ValueFunction, TableOfCases) {
    const struct { const char* s; float expected; } cases[] = {
        {"", 0}, {"&h10", 16}, {"&H7fff", 32767}, {"  &hff", 255}, {"&hFF", 255}, {"&h1 2", 18},
        {"&hFFFF", 65535}, {"&h-1", 1}, {"&h", 0}, {"&hG", 16},
        {"12abc", 12}, {"1,000", 1}, {" -2.5E2", -250}, {"abc", 0}, {"\t+7", 7}, {".5", 0.5f},
        {"5.", 5}, {"1e", 1}, {"1e+", 1}, {"2E-1x", 0.2f}, {"-", 0}, {".", 0}, {"0x1A", 0},
        {"inf", 0}, {"nan", 0}, {"1e99", INFINITY}, {"3.14159", 3.14159f},
    };
    for (const auto& c : cases) EXPECT_EQ(value_of_text(c.s), c.expected) << c.s;
}

// The plain decimal forms convert exactly as the C library's strtod does,
// whatever follows the number.
TEST(ValueFunction, DecimalFormsAgreeWithStrtod) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> mantissa(-1, 1);
    std::uniform_int_distribution<int> exponent(-40, 40);
    const char* formats[] = {"%.9g", "%e", "%f", "%.3f", "%+.12E", "  %g"};
    const char* tails[] = {"", "x", " 12", "e", "E+", ".", ",5"};
    char text[128];
    for (int i = 0; i < 5000; ++i) {
        const double v = mantissa(gen) * std::pow(10.0, exponent(gen));
        std::snprintf(text, sizeof text, formats[i % 6], v);
        // Six formats and seven tails share no factor, so every pairing comes up within 42 rounds.
        const std::string s = std::string(text) + tails[i % 7];
        ASSERT_EQ(decimal_prefix_value(s), std::strtod(s.c_str(), nullptr)) << s;
        // The reference is rounded to double and then to float. strtof rounds once, straight from
        // the text, and could differ in the last bit.
        ASSERT_EQ(value_of_text(s), static_cast<float>(std::strtod(s.c_str(), nullptr))) << s;
    }
}

TEST(NumberText, TableOfCases) {
    // One buffer serves all the calls, so a call that appended instead of replacing would fail the
    // next comparison.
    StrBuf out;
    const struct { double x; const char* expected; } reals[] = {
        {2.5, " 2.5"}, {-2.5, "-2.5"}, {100, " 100"}, {0, " 0"}, {-0.0, " 0"}, {0.1, " 0.1"},
        {1.0 / 3, " 0.333333"}, {0.0000001, " 0"}, {-0.0000001, "-0"}, {100000, " 100000"},
        {1234567.5, " 1234567.5"}, {0.1000004, " 0.1"}, {10.05, " 10.05"}, {INFINITY, " inf"},
        {-INFINITY, "-inf"},
    };
    for (const auto& c : reals) {
        real_text(c.x, out);
        EXPECT_EQ(out.view(), c.expected) << c.x;
    }
    integer_text(5, out);
    EXPECT_EQ(out.view(), " 5");
    integer_text(-5, out);
    EXPECT_EQ(out.view(), "-5");
    integer_text(-32768, out);
    EXPECT_EQ(out.view(), "-32768");

    // The largest double is written whole: 309 digits, no cut.
    real_text(1.7976931348623157e308, out);
    // The space in the sign position makes it 310.
    EXPECT_EQ(out.len, 310u);
    EXPECT_EQ(std::strtod(std::string(out.view()).c_str(), nullptr), 1.7976931348623157e308);
}

// The text is printf's "%f" with only trailing fraction zeros dropped, so it
// reads back as the same six-decimal value.
TEST(NumberText, IsPrintfFixedFormTrimmed) {
    std::mt19937 gen(9);
    std::uniform_real_distribution<double> mantissa(-1, 1);
    std::uniform_int_distribution<int> exponent(-8, 12);
    StrBuf out;
    char reference[400];
    for (int i = 0; i < 5000; ++i) {
        double v = mantissa(gen) * std::pow(10.0, exponent(gen));
        // Rounding to hundredths yields many texts with zeros to trim. Adding 0.0 turns -0 into
        // +0; otherwise v >= 0 would hold while printf wrote "-0.000000", and the prefix check
        // below would fail.
        if (i % 5 == 0) v = std::round(v * 100) / 100 + 0.0;  // no negative zero: the table has it
        std::snprintf(reference, sizeof reference, "%f", v);
        real_text(v, out);
        const std::string got(out.view());
        const std::string body = v >= 0 ? got.substr(1) : got;
        if (v >= 0) {
            ASSERT_EQ(got[0], ' ');
        }
        const std::string ref(reference);
        // For 2.5 the reference is "2.500000" and the body "2.5"; the rest, "00000", may hold only
        // zeros and the point.
        ASSERT_EQ(ref.compare(0, body.size(), body), 0) << got << " vs " << ref << " for " << v;
        ASSERT_EQ(ref.find_first_not_of("0.", body.size()), std::string::npos) << got << " vs " << ref;
        ASSERT_NE(body.back(), '.');
        // A whole number such as 100 may end in 0, so the check applies only after a decimal
        // point.
        if (body.find('.') != std::string::npos) {
            ASSERT_NE(body.back(), '0') << got;
        }
    }
}

}  // namespace
}  // namespace vex::functions
