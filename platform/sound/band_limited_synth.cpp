#include "platform/sound/band_limited_synth.h"

#include <algorithm>
#include <cmath>

#include "platform/math/host_math.h"

namespace vex::platform {
namespace {

// Pass band up to about 18.5 kHz at 44.1 kHz; the Kaiser window keeps what
// lies beyond the band near -80 dB.
constexpr double kCutoff = 0.42;  // cycles per output sample
constexpr double kBeta = 8.0;

// The modified Bessel function I0 by its power series (the library's general
// one is many times slower, and the table is made at every start).
double bessel_i0(double x) {
    const double q = x * x / 4;
    double term = 1, sum = 1;
    for (int k = 1; k < 60 && term > sum * 1e-17; ++k) {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

double sinc(double x) {
    if (std::fabs(x) < 1e-12) return 1.0;
    const double px = M_PI * x;
    return math::sin(px) / px;
}

}  // namespace

const BandLimitedSynth::Kernel& BandLimitedSynth::kernel() {
    static const Kernel table = [] {
        Kernel k{};
        const double norm = bessel_i0(kBeta);
        for (int p = 0; p < kPhases; ++p) {
            const double phase = static_cast<double>(p) / kPhases;
            double sum = 0;
            std::array<double, kTaps> taps{};
            for (int i = 0; i < kTaps; ++i) {
                // Tap i lands on sample floor(t) - kHalfWidth + 1 + i.
                const double x = (i - kHalfWidth + 1) - phase;
                const double r = x / kHalfWidth;
                const double w = std::fabs(r) >= 1.0 ? 0.0 : bessel_i0(kBeta * math::sqrt(1 - r * r)) / norm;
                taps[i] = 2 * kCutoff * sinc(2 * kCutoff * x) * w;
                sum += taps[i];
            }
            // Each step adds exactly its delta once drawn in full.
            for (int i = 0; i < kTaps; ++i) k[p][i] = static_cast<float>(taps[i] / sum);
        }
        return k;
    }();
    return table;
}

void BandLimitedSynth::add_step(double time, float delta) {
    if (delta == 0.0f) return;
    const double whole = math::floor(time);
    const int64_t first = static_cast<int64_t>(whole) - kHalfWidth + 1;
    int phase = static_cast<int>((time - whole) * kPhases);
    if (phase >= kPhases) phase = kPhases - 1;
    const auto& taps = kernel()[phase];
    if (ring_.empty()) ring_.assign(kRing, 0.0f);
    for (int i = 0; i < kTaps; ++i) {
        const int64_t at = first + i;
        // A step that comes late puts what belonged to samples already out
        // into the next one.
        if (at < emitted_) level_ += delta * taps[i];
        else ring_[static_cast<size_t>(at & (kRing - 1))] += delta * taps[i];
    }
    ring_clear_ = false;
    exact_level_ += delta;
    settled_from_ = first + kTaps;
}

void BandLimitedSynth::emit(int64_t end, std::vector<float>& out) {
    if (ring_.empty()) {
        // No step drawn yet: nothing is on its way, each sample is the level.
        level_ = exact_level_;
        out.insert(out.end(), static_cast<size_t>(std::max<int64_t>(end - emitted_, 0)), static_cast<float>(level_));
        emitted_ = std::max(emitted_, end);
        return;
    }
    while (emitted_ < end) {
        float& slot = ring_[static_cast<size_t>(emitted_ & (kRing - 1))];
        level_ += slot;
        slot = 0.0f;
        // Past the last step the level is exactly the sum of the deltas:
        // no rounding drift stays behind after a sound ends.
        if (emitted_ >= settled_from_) level_ = exact_level_;
        out.push_back(static_cast<float>(level_));
        ++emitted_;
    }
}

void BandLimitedSynth::skip_to(int64_t end) {
    if (end <= emitted_) return;
    // The machine skips at every poll while nothing sounds: clear the ring
    // only when a step has been drawn into it since.
    if (!ring_clear_) {
        for (auto& s : ring_) s = 0.0f;
        ring_clear_ = true;
    }
    level_ = exact_level_;
    emitted_ = end;
    settled_from_ = end;
}

}  // namespace vex::platform
