/*
 * Checks the two text forms numbers take on a channel, and the padding to the next print zone.
 */
#include "runtime/console/channel_text.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/console/number_format.h"
#include "runtime/core/operands.h"

namespace vex::console {
namespace {

TEST(ChannelText, PrintAndWriteNumbers) {
    struct Case {
        // The kind decides how the value is read: 40000 in an integer element becomes 40000 -
        // 65536 = -25536.
        uint8_t kind;
        double value;
        // A space stands in for the missing minus sign and another ends the number; the write form
        // has neither.
        const char* print;
        const char* write;
    } cases[] = {
        {kIntVar, 5, " 5 ", "5"},
        {kIntConst, -5, "-5 ", "-5"},
        {kIntElemF, 40000, "-25536 ", "-25536"},            // the 16-bit value
        {kLongVar, 123456789, " 1.234568e+08 ", "1.234568e+08"},  // longs go as reals
        {kRealVar, 0.5, " 0.5 ", "0.5"},
        {kRealConst, -0.00001, "-1e-05 ", "-1e-05"},
        {kRealTemp, 0, " 0 ", "0"},
    };
    for (const Case& c : cases) {
        char buf[kNumberBufferSize];
        EXPECT_EQ(std::string(buf, channel_print_number(buf, c.kind, c.value)), c.print) << c.value;
        EXPECT_EQ(std::string(buf, channel_write_number(buf, c.kind, c.value)), c.write) << c.value;
    }
}

// Zones start 14 columns apart, so 16 needs 13 spaces to reach 29; from 71 on there is no padding.
TEST(ChannelText, ZoneSpaces) {
    EXPECT_EQ(channel_zone_spaces(1), 14);
    EXPECT_EQ(channel_zone_spaces(15), 0);
    EXPECT_EQ(channel_zone_spaces(16), 13);
    EXPECT_EQ(channel_zone_spaces(71), 0);
    EXPECT_EQ(channel_zone_spaces(72), 0);
}

}  // namespace
}  // namespace vex::console
