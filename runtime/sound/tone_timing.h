// Tick arithmetic of the tone queue. The BIOS tick count restarts at
// midnight, so a tone that runs across it counts on past the wrap instead of
// never reaching its end.
#pragma once
#include <cstdint>

#include "platform/clock/machine_clock.h"

namespace vex::sound {

// Ticks from `start` to `now`, across midnight when now has wrapped.
inline int32_t elapsed_ticks(uint32_t start, uint32_t now) {
    constexpr uint32_t day = platform::MachineClock::kTicksPerDay;
    const uint32_t e = now >= start ? now - start : now + day - start;
    return static_cast<int32_t>(e);
}

// The moment (ms of the run) at which the service routine first finds a tone
// of `remaining` ticks from `start` over.
uint64_t ms_of_tone_end(const platform::MachineClock& clock, uint32_t start, int16_t remaining);

}  // namespace vex::sound
