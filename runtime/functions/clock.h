// The machine's clock as the date, time and timer functions and the
// randomize statement see it. The time of day is the machine clock's (which
// may be virtual); the date is the host's, as the machine has no calendar.
#pragma once
#include <cstdint>

namespace vex::platform {
struct Machine;
}

namespace vex::functions {

struct ClockReading {
    int64_t calendar_seconds = 0;  // since 1970-01-01 00:00 UTC
    int year = 1980, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

ClockReading read_clock(const platform::Machine& machine);

}  // namespace vex::functions
