/*
 * Checks the clock readings and the texts and seconds made from them. The formatting tests fill a
 * ClockReading by hand; the clock tests read one from a machine, first on the virtual clock, where
 * exact values are known, then on the host's, where only ranges and text lengths can be checked.
 */
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "runtime/functions/datetime.h"

namespace vex::functions {
namespace {

TEST(TimeAndDateTexts, FixedWidthForms) {
    ClockReading c;
    c.hour = 9, c.minute = 5, c.second = 7;
    c.year = 1994, c.month = 3, c.day = 7;
    EXPECT_EQ(time_text(c), "09:05:07");
    EXPECT_EQ(date_text(c), "03/07/1994");
    c.hour = 23, c.minute = 59, c.second = 59, c.year = 2031, c.month = 12, c.day = 31;
    EXPECT_EQ(time_text(c), "23:59:59");
    EXPECT_EQ(date_text(c), "12/31/2031");
}

TEST(Timer, TicksOver18Point2) {
    EXPECT_EQ(timer_seconds(0), 0.0f);
    EXPECT_EQ(timer_seconds(1), static_cast<float>(1 / 18.2));
    EXPECT_NEAR(timer_seconds(1), 0.0549, 0.0001);
    // 1573039 / 18.2 is about 86430.7, within the tolerance of 1.
    EXPECT_NEAR(timer_seconds(1573039), 86430, 1);  // just before midnight: a little past 86400
}

TEST(Clock, VirtualClockGivesTheTimeOfDay) {
    platform::Machine machine;
    machine.clock.set_virtual(true);
    // The extra 999 ms must be dropped, not rounded up: 32707999 ms still reads as 32707 seconds,
    // or 09:05:07.
    machine.clock.advance((9 * 3600 + 5 * 60 + 7) * 1000 + 999);
    const ClockReading c = read_clock(machine);
    EXPECT_EQ(time_text(c), "09:05:07");
    EXPECT_EQ(c.calendar_seconds, 9 * 3600 + 5 * 60 + 7);
}

TEST(Clock, HostReadingIsAValidDosDateAndTime) {
    platform::Machine machine;
    const ClockReading c = read_clock(machine);
    EXPECT_GE(c.year, 2020);
    EXPECT_TRUE(c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= 31);
    EXPECT_TRUE(c.hour >= 0 && c.hour <= 23 && c.minute >= 0 && c.minute <= 59 && c.second <= 59);
    EXPECT_EQ(time_text(c).size(), 8u);
    EXPECT_EQ(date_text(c).size(), 10u);
}

}  // namespace
}  // namespace vex::functions
