// Number texts of the print statements, against the C library's printf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "runtime/console/number_format.h"

namespace vex::console {
namespace {

// Builds the string from the returned length, so the check does not depend on a terminating zero
// in the buffer.
std::string integer_item(int32_t v, bool long_flag) {
    char buf[kNumberBufferSize];
    const size_t n = format_integer_item(buf, v, long_flag);
    return std::string(buf, n);
}

std::string real_item(float v) {
    char buf[kNumberBufferSize];
    const size_t n = format_real_item(buf, v);
    return std::string(buf, n);
}

// The reference: printf's "%10.7g" with the spaces taken out, framed as the print statement frames it.
std::string printf_real_item(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%10.7g", static_cast<double>(v));
    // Only values below zero go without the leading blank. Negative zero is not below zero, so it
    // gets the blank as well as printf's own minus: " -0 ".
    std::string out = v < 0 ? "" : " ";
    for (const char* p = text; *p; ++p) {
        if (*p != ' ') out += *p;
    }
    return out + " ";
}

// 40000 keeps 40000 - 65536 = -25536 as its low 16 bits, but the full value is positive, so a
// blank still precedes the minus. -65535 has low bits 1 and a negative full value, so the blank is
// missing from "1 ".
TEST(IntegerItem, SignRulesAndWidths) {
    struct Case {
        int32_t value;
        bool long_flag;
        const char* text;
    } cases[] = {
        {5, false, " 5 "},       {-5, false, "-5 "},          {0, false, " 0 "},
        {32767, false, " 32767 "}, {-32768, false, "-32768 "}, {100000, true, " 100000 "},
        {-2147483647 - 1, true, "-2147483648 "},
        // Text from the low 16 bits, sign test on all 32.
        {40000, false, " -25536 "}, {-65535, false, "1 "},
    };
    for (const Case& c : cases) EXPECT_EQ(integer_item(c.value, c.long_flag), c.text) << c.value;
}

// The cases sit on both sides of the switch to exponent form: 1234567 still fits seven digits
// while 10000000 does not, and 0.0001 stays plain while 0.00001 becomes 1e-05.
TEST(RealItem, Examples) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.5f, " 0.5 "},           {1.0f / 3, " 0.3333333 "},  {12345678.0f, " 1.234568e+07 "},
        {-0.00001f, "-1e-05 "},    {0.0f, " 0 "},              {10000000.0f, " 1e+07 "},
        {1234567.0f, " 1234567 "}, {0.0001f, " 0.0001 "},      {-1.5f, "-1.5 "},
        {123456789.0f, " 1.234568e+08 "},
    };
    for (const Case& c : cases) EXPECT_EQ(real_item(c.value), c.text) << c.value;
}

TEST(RealItem, MatchesPrintfOverASweep) {
    // A fixed seed gives the same sequence on each run, so a failing bit pattern can be
    // reproduced.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<uint32_t> bits;
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        uint32_t b = bits(rng);
        float v;
        // Random bit patterns rather than random values spread the sweep evenly over the
        // exponents, very small and very large numbers included. Infinities and NaNs come up too
        // and are skipped next.
        std::memcpy(&v, &b, sizeof v);
        if (!std::isfinite(v)) continue;
        ASSERT_EQ(real_item(v), printf_real_item(v)) << "bits " << b;
        ++checked;
    }
    // Decimal edges: powers of ten and the 7-digit rounding boundary.
    for (int e = -40; e <= 38; ++e) {
        for (float m : {1.0f, 9.999999f, 9.9999996f, 5.0f, 1.2345675f}) {
            const float v = m * std::pow(10.0f, static_cast<float>(e));
            // The top of the range overflows: 5 times 1e38 is beyond the largest float, about
            // 3.4e38.
            if (!std::isfinite(v)) continue;
            ASSERT_EQ(real_item(v), printf_real_item(v)) << v;
            ASSERT_EQ(real_item(-v), printf_real_item(-v)) << -v;
        }
    }
    // Guards against a sweep that passes because nearly everything was skipped.
    EXPECT_GT(checked, 10000);
}

struct FieldCase {
    const char* field;
    double value;
    const char* text;
};

// Scans the field first, then formats with the scan's result and only the characters the scan
// accepted. The value is narrowed to float, as in the other number tests.
std::string field_text(const char* field, double v) {
    const auto* f = reinterpret_cast<const uint8_t*>(field);
    const Field scanned = scan_field(f, std::strlen(field));
    char out[kNumberBufferSize * 2];
    const size_t n = format_field(out, sizeof out, static_cast<float>(v), scanned, f, static_cast<size_t>(scanned.chars));
    return std::string(out, n);
}

// With decimals the value is rounded: -9.996 gives -10.00. Without them it is cut, so 2.7 gives 2.
// Text too long for the field loses its right end: 99.999 becomes 100.00 and keeps five
// characters, "100.0". The float nearest 0.005 lies slightly below it and still prints 0.01, which
// printf's exact rounding would not give.
TEST(FieldFormatter, Examples) {
    const FieldCase cases[] = {
        {"#,###.##", 1234.5, "1,234.50"}, {"#,###.##", 5.5, "    5.50"}, {"#,###.##", -9.996, "  -10.00"},
        {"###", 2.7, "  2"},              {"###", 1234, "123"},          {"##.##", 0.005, " 0.01"},
        {"##.##", 99.999, "100.0"},       {"###", -2.7, " -2"},          {"#.#########", 1.5, "1.500000000"},
        {"##,###,###", 1234567, " 1,234,567"}, {"#####.#", 0.04, "    0.0"}, {"##.#", 9.96, "10.0"},
        {"", 12, ""},
    };
    for (const FieldCase& c : cases) EXPECT_EQ(field_text(c.field, c.value), c.text) << c.field << " " << c.value;
}

// The scan stops at the x, after eight characters. The width is those eight less the one comma, 7;
// a field of commas alone still has width 3, not 0.
TEST(FieldFormatter, ScanCountsCommasAndDecimals) {
    const auto* f = reinterpret_cast<const uint8_t*>("#,###.##x##");
    const Field s = scan_field(f, 11);
    EXPECT_EQ(s.chars, 8);
    EXPECT_EQ(s.commas, 1);
    EXPECT_EQ(s.decimals, 2);
    EXPECT_EQ(s.width, 7);
    const auto* commas = reinterpret_cast<const uint8_t*>(",,,");
    EXPECT_EQ(scan_field(commas, 3).width, 3);
}

// Whole-number fields agree with printf's own rounding of the "%f" text cut at the point.
TEST(FieldFormatter, PlainFieldsAgreeWithPrintfTruncation) {
    std::mt19937 rng(7);
    // The bounds keep the whole part, with its minus, within the six places of the field: -99999
    // fills it exactly.
    std::uniform_real_distribution<double> dist(-99999.0, 99999.0);
    for (int i = 0; i < 2000; ++i) {
        const float v = static_cast<float>(dist(rng));
        char ref[64];
        std::snprintf(ref, sizeof ref, "%f", static_cast<double>(v));
        std::string t(ref);
        t = t.substr(0, t.find('.'));
        while (t.size() < 6) t = " " + t;
        ASSERT_EQ(field_text("######", v), t.substr(0, 6)) << v;
    }
}

}  // namespace
}  // namespace vex::console
