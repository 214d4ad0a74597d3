#include "runtime/sound/tone_timing.h"

namespace vex::sound {

uint64_t ms_of_tone_end(const platform::MachineClock& clock, uint32_t start, int16_t remaining) {
    using platform::MachineClock;
    // Over once the tick count has passed start + remaining.
    const uint64_t target = uint64_t{start} + static_cast<uint64_t>(remaining) + 1;  // may lie past midnight
    const uint64_t target_ms = (target * MachineClock::kMsPerDay + MachineClock::kTicksPerDay - 1) /
                               MachineClock::kTicksPerDay;  // ms of the day, counted on past midnight
    const uint64_t now_of_day = clock.ms_since_midnight();
    const uint32_t now_tick = clock.ticks();
    // Where today's count of ms stands relative to the start tick's day.
    const uint64_t day_base = now_tick >= start ? 0 : MachineClock::kMsPerDay;
    const uint64_t now_ms = now_of_day + day_base;
    const uint64_t left = target_ms > now_ms ? target_ms - now_ms : 0;
    return clock.elapsed_ms() + left;
}

}  // namespace vex::sound
