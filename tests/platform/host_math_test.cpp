#include "platform/math/host_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace vex::test {
namespace {

uint64_t bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// The runtime's own floor against the C library's, bit for bit: signed
// zeros, halves on both sides, the edge where doubles stop having fractions,
// the smallest numbers, infinities and NaN.
TEST(HostMath, FloorIsTheCLibrarysBitForBit) {
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[] = {0.0,
                            -0.0,
                            0.5,
                            -0.5,
                            1.0,
                            -1.0,
                            2.5,
                            -2.5,
                            -3.0000001,
                            0x1p52 - 0.5,
                            -(0x1p52 - 0.5),
                            0x1p52,
                            -0x1p52,
                            0x1p52 + 1,
                            0x1p63,
                            -0x1p63,
                            1e300,
                            -1e300,
                            std::numeric_limits<double>::denorm_min(),
                            -std::numeric_limits<double>::denorm_min(),
                            -1e-310,
                            inf,
                            -inf};
    for (const double x : cases) EXPECT_EQ(bits(platform::math::floor(x)), bits(std::floor(x))) << x;
    EXPECT_TRUE(std::isnan(platform::math::floor(std::numeric_limits<double>::quiet_NaN())));
}

// The functions opened at their first call give what linking the library would.
TEST(HostMath, OpenedFunctionsGiveTheCLibrarysResults) {
    for (const double x : {0.0, 0.5, 1.0, -2.25, 3.14159, 1e6}) {
        EXPECT_EQ(bits(platform::math::sin(x)), bits(std::sin(x))) << x;
        EXPECT_EQ(bits(platform::math::cos(x)), bits(std::cos(x))) << x;
        EXPECT_EQ(bits(platform::math::tan(x)), bits(std::tan(x))) << x;
        EXPECT_EQ(bits(platform::math::atan2(x, 1.5)), bits(std::atan2(x, 1.5))) << x;
        EXPECT_EQ(bits(platform::math::pow(1.5, x)), bits(std::pow(1.5, x))) << x;
        EXPECT_EQ(bits(platform::math::sqrt(std::fabs(x))), bits(std::sqrt(std::fabs(x)))) << x;
        EXPECT_EQ(platform::math::lround(x * 3.5), std::lround(x * 3.5)) << x;
    }
    EXPECT_EQ(platform::math::lround(-2.5), -3);
    EXPECT_EQ(platform::math::lround(2.5), 3);
}

}  // namespace
}  // namespace vex::test
