// The machine's clock as the date, time and timer functions see it: the
// DOS date and time, the BIOS tick count since midnight and the calendar
// time that seeds the random generator. Read from the host's local time.
#pragma once
#include <cstdint>

namespace vex::platform {
struct Machine;
}

namespace vex::functions {

struct ClockReading {
    int64_t calendar_seconds = 0;  // since 1970-01-01 00:00 UTC
    int year = 1980, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};

ClockReading read_clock(const platform::Machine& machine);

// The BIOS counts 0x1800B0 ticks a day (about 18.2065 per second).
uint32_t bios_ticks_since_midnight(const ClockReading& c);

}  // namespace vex::functions
