#include "runtime/functions/clock.h"

#include <ctime>

#include "platform/machine.h"

namespace vex::functions {

ClockReading read_clock(const platform::Machine& machine) {
    ClockReading c;
    const uint64_t ms = machine.clock.ms_since_midnight();
    const uint64_t seconds = ms / 1000;
    c.hour = static_cast<int>(seconds / 3600);
    c.minute = static_cast<int>(seconds / 60 % 60);
    c.second = static_cast<int>(seconds % 60);

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    c.year = local.tm_year + 1900;
    c.month = local.tm_mon + 1;
    c.day = local.tm_mday;
    // A virtual clock's run starts at midnight of day 0, so its seeds repeat too.
    c.calendar_seconds = machine.clock.is_virtual() ? static_cast<int64_t>(seconds) : static_cast<int64_t>(now);
    return c;
}

}  // namespace vex::functions
