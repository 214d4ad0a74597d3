/*
 * Turns the speaker's square wave into level steps for the synth; on() and off() first draw the
 * edges still due through render_until(), so that their own step follows them in time order.
 */
#include "platform/sound/pc_speaker.h"

#include "platform/sound/sound_format.h"

namespace vex::platform {

double PcSpeaker::half_period(bool high) const {
    // Square-wave mode with an odd count stays high one count longer than low.
    const uint32_t counts = high ? (divisor_ + 1) / 2 : divisor_ / 2;
    // A divisor of 5 gives 3 counts high and 2 low, scaled here to output samples.
    return static_cast<double>(counts) * kOutputRate / kTimerHz;
}

void PcSpeaker::on(double time, uint32_t divisor, BandLimitedSynth& synth) {
    if (divisor == 0) divisor = 65536;
    if (divisor < 2) divisor = 2;  // a count of 1 is no square wave
    render_until(time, synth);
    divisor_ = divisor;
    // A wave already sounding keeps its next_edge_; the new divisor sets the spacing after that
    // edge.
    if (on_) return;
    on_ = true;
    high_ = true;
    synth.add_step(time, kLevel - level_);
    level_ = kLevel;
    next_edge_ = time + half_period(true);
}

void PcSpeaker::off(double time, BandLimitedSynth& synth) {
    if (!on_) return;
    render_until(time, synth);
    on_ = false;
    synth.add_step(time, -level_);
    level_ = 0;
}

void PcSpeaker::render_until(double end, BandLimitedSynth& synth) {
    if (!on_) return;
    while (next_edge_ < end) {
        high_ = !high_;
        const float target = high_ ? kLevel : -kLevel;
        synth.add_step(next_edge_, target - level_);
        level_ = target;
        next_edge_ += half_period(high_);
    }
}

}  // namespace vex::platform
