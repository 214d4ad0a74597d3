/*
 * Formats a clock reading as fixed-width time and date text and converts the tick count to
 * seconds. The text handlers put their result in out, and the 0 they return carries nothing.
 */
#include "runtime/functions/datetime.h"

#include <cstdio>

#include "runtime/core/runtime.h"
#include "runtime/core/str_buf.h"

namespace vex::functions {

namespace {
// Fixed-size texts without allocation; the field values are clamped so the
// text keeps its length whatever the clock says.
int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

std::string time_text(const ClockReading& c) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", clamp(c.hour, 0, 23), clamp(c.minute, 0, 59),
                  clamp(c.second, 0, 59));
    return text;
}

std::string date_text(const ClockReading& c) {
    char text[16];
    // A month of 0 prints as 01 and a year of 1975 as 1980.
    std::snprintf(text, sizeof text, "%02d/%02d/%4d", clamp(c.month, 1, 12), clamp(c.day, 1, 31),
                  clamp(c.year, 1980, 9999));
    return text;
}

// The division runs in double and is rounded to float afterwards: 182 ticks give 10.
float timer_seconds(uint32_t ticks) {
    return static_cast<float>(static_cast<float>(ticks) / 18.2);
}

double fn_timer(Runtime& rt, StrBuf*) { return timer_seconds(rt.machine.clock.ticks()); }

double fn_time_text(Runtime& rt, StrBuf* out) {
    out->assign(time_text(read_clock(rt.machine)));
    return 0;
}

double fn_date_text(Runtime& rt, StrBuf* out) {
    out->assign(date_text(read_clock(rt.machine)));
    return 0;
}

}  // namespace vex::functions
