// The timer, time text and date text functions.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/functions/clock.h"

namespace vex {
struct Runtime;
struct StrBuf;
}

namespace vex::functions {

// hh:mm:ss and mm/dd/yyyy.
std::string time_text(const ClockReading& c);
std::string date_text(const ClockReading& c);

// Seconds since midnight as DOS programs measured them: ticks / 18.2,
// which runs a little fast against the real tick rate.
float timer_seconds(uint32_t ticks);

double fn_timer(Runtime& rt, StrBuf* out);      // 20
double fn_time_text(Runtime& rt, StrBuf* out);  // 108
double fn_date_text(Runtime& rt, StrBuf* out);  // 109

}  // namespace vex::functions
