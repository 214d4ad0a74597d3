// The PC speaker behind timer channel 2: the timer divides its 1193181 Hz
// input by the divisor in square-wave mode, and the speaker gate lets the
// wave through or holds the cone at rest.
#pragma once
#include <cstdint>

#include "platform/sound/band_limited_synth.h"

namespace vex::platform {

class PcSpeaker {
public:
    static constexpr uint32_t kTimerHz = 1193181;
    // Output level of the cone while the wave is high; low is its negative.
    static constexpr float kLevel = 0.25f;

    // The divisor that sounds `hz` (a count of 0 stands for 65536 on the timer).
    static uint32_t divisor_for(uint32_t hz) { return hz == 0 ? 65536 : kTimerHz / hz; }

    // At `time` (output samples since the start): the timer counts with
    // `divisor` and the gate is open. A running wave keeps its phase and
    // changes period at its next edge, as the timer loads a new count.
    void on(double time, uint32_t divisor, BandLimitedSynth& synth);
    // The gate closes at `time`: the cone returns to rest.
    void off(double time, BandLimitedSynth& synth);

    // Draws every edge of the wave before `end` (output samples).
    void render_until(double end, BandLimitedSynth& synth);

    bool sounding() const { return on_; }
    uint32_t divisor() const { return divisor_; }

private:
    double half_period(bool high) const;

    bool on_ = false;
    bool high_ = false;
    uint32_t divisor_ = 0;
    double next_edge_ = 0;  // output samples
    float level_ = 0;
};

}  // namespace vex::platform
