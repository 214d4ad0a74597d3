#include "runtime/functions/clock.h"

#include <ctime>

namespace vex::functions {

namespace {
// The BIOS counter wraps at midnight after 0x1800B0 ticks.
constexpr uint64_t kTicksPerDay = 0x1800B0;
constexpr uint64_t kCentisecondsPerDay = 8640000;
}  // namespace

ClockReading read_clock(const platform::Machine&) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    ClockReading c;
    c.calendar_seconds = now.tv_sec;
    c.year = local.tm_year + 1900;
    c.month = local.tm_mon + 1;
    c.day = local.tm_mday;
    c.hour = local.tm_hour;
    c.minute = local.tm_min;
    c.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second is not a DOS time
    c.hundredths = static_cast<int>(now.tv_nsec / 10000000);
    return c;
}

uint32_t bios_ticks_since_midnight(const ClockReading& c) {
    const uint64_t centis = ((uint64_t(c.hour) * 60 + uint64_t(c.minute)) * 60 + uint64_t(c.second)) * 100 +
                            uint64_t(c.hundredths);
    return static_cast<uint32_t>(centis * kTicksPerDay / kCentisecondsPerDay);
}

}  // namespace vex::functions
