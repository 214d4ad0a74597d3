// Sound as a sum of level steps at exact moments, rendered at the output rate
// without aliasing: each step is drawn as a windowed-sinc step response, so a
// square wave above a few kilohertz or a card's sample changes stay free of
// the mirror images a plain sample-and-hold would fold back into the band.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace vex::platform {

class BandLimitedSynth {
public:
    // Taps on each side of a step; a step at time t touches the samples
    // floor(t) - kHalfWidth + 1 .. floor(t) + kHalfWidth.
    static constexpr int kHalfWidth = 32;

    // The step table is made at the first step (about a millisecond), so a
    // run that never sounds never pays for it.

    // The output level changes by `delta` at `time` (output samples since the
    // start). Steps come in time order and never before the samples emitted
    // so far plus kHalfWidth.
    void add_step(double time, float delta);

    // Appends the samples from emitted() up to `end` (exclusive) to `out`.
    // Call only once every step before end + kHalfWidth has been added.
    void emit(int64_t end, std::vector<float>& out);

    int64_t emitted() const { return emitted_; }
    // Moves on to `end` with nothing rendered (no output wants the samples).
    void skip_to(int64_t end);

private:
    static constexpr int kPhases = 256;
    static constexpr int kTaps = 2 * kHalfWidth;
    static constexpr int kRing = 1 << 14;  // ahead of emitted(): at most kTaps plus one chunk

    using Kernel = std::array<std::array<float, kTaps>, kPhases>;
    static const Kernel& kernel();

    // Impulses by sample, mod kRing; made with the first step, empty before
    // (64 KB that a run without sound would otherwise zero at its start).
    std::vector<float> ring_;
    int64_t emitted_ = 0;
    double level_ = 0;          // running sum of the impulses emitted
    double exact_level_ = 0;    // sum of every delta added
    int64_t settled_from_ = 0;  // from this sample on, no step is still being drawn
    bool ring_clear_ = true;    // no step drawn into the ring since it was last cleared
};

}  // namespace vex::platform
