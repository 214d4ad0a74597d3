/*
 * Checks floor and truncation of a double to a 16-bit integer, and the absolute value in single
 * precision. Each has fixed cases and a seeded random sweep against the C math library.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "runtime/functions/numeric.h"

namespace vex::functions {
namespace {

TEST(Floor, TableOfCases) {
    // Results outside 16 bits wrap: 40000 becomes 40000 - 65536 = -25536.
    const struct { double x; int16_t expected; } cases[] = {
        {-2.5, -3}, {-3, -3}, {2.9999999, 3}, {40000, -25536}, {-0.5, -1}, {0, 0}, {-0.0, 0},
        {2.5, 2}, {32767.9, 32767}, {-32768, -32768}, {65536 + 7.2, 7}, {-1e-9, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(floor_value(c.x), c.expected) << c.x;
}

// Away from the nudge band just below each integer the result is libm's floor.
TEST(Floor, AgreesWithLibmOverASweep) {
    std::mt19937 gen(7);
    // Within this range the floor fits int16_t, so the reference cast never wraps.
    std::uniform_real_distribution<double> dist(-32000, 32000);
    for (int i = 0; i < 20000; ++i) {
        const double x = dist(gen);
        if (std::ceil(x) - x < 1e-6) continue;
        ASSERT_EQ(floor_value(x), static_cast<int16_t>(std::floor(x))) << x;
    }
}

TEST(Truncate, TableOfCases) {
    const struct { double x; int16_t expected; } cases[] = {
        {-2.7, -2}, {2.7, 2}, {2.9999999, 3}, {-2.9999999, -3}, {0.99999, 0}, {40000.5, -25536},
        {-32768.9, -32768}, {1e12, 0 /* low 16 bits of 999999995904 */},
    };
    for (const auto& c : cases) EXPECT_EQ(truncate_value(c.x), c.expected) << c.x;
}

TEST(Truncate, AgreesWithSinglePrecisionTruncOverASweep) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> dist(-32000, 32000);
    for (int i = 0; i < 20000; ++i) {
        const double x = dist(gen);
        const float f = static_cast<float>(x);
        // Only non-negative values need the skip. Whole values are skipped as well, since their
        // distance is 0.
        if (f >= 0 && std::ceil(f) - f < 1e-6f) continue;
        // The reference truncates f, not x: 20000.9999 becomes 20001 as a float, so truncating the
        // double would give 20000 instead.
        ASSERT_EQ(truncate_value(x), static_cast<int16_t>(std::trunc(f))) << x;
    }
}

TEST(AbsoluteValue, IsRoundedToSinglePrecision) {
    // The result must already be rounded: 0.1 kept as a double does not equal 0.1f.
    EXPECT_EQ(absolute_value(-0.1), 0.1f);
    EXPECT_EQ(absolute_value(0.1), 0.1f);
    EXPECT_EQ(absolute_value(-1e30), 1e30f);
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> dist(-1e6, 1e6);
    for (int i = 0; i < 5000; ++i) {
        const double x = dist(gen);
        ASSERT_EQ(absolute_value(x), std::fabs(static_cast<float>(x)));
    }
}

}  // namespace
}  // namespace vex::functions
