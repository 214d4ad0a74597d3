// The one output format every sink takes: 16-bit mono at 44100 Hz, sample n
// at machine time n / 44100 s after the start of the run.
#pragma once
#include <cstdint>

namespace vex::platform {

inline constexpr uint32_t kOutputRate = 44100;

// Machine time in microseconds as a position in output samples.
// Whole seconds apart from the rest keep the product exact for long runs.
inline double samples_at_us(uint64_t us) {
    const uint64_t seconds = us / 1000000;
    return static_cast<double>(seconds) * kOutputRate + static_cast<double>(us % 1000000) * kOutputRate / 1e6;
}

// A mixed level (1.0 full scale) as a 16-bit sample, clipped.
inline int16_t to_pcm16(float level) {
    float v = level * 32767.0f;
    if (v > 32767.0f) v = 32767.0f;
    if (v < -32768.0f) v = -32768.0f;
    return static_cast<int16_t>(v < 0 ? v - 0.5f : v + 0.5f);
}

}  // namespace vex::platform
