// Measures recorded sound: where it sounds, at what frequency, how strong a
// frequency is in it, and WAV files read back with their header checked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vex::test {

// A stretch of sound [begin, end) in samples.
struct Span {
    int64_t begin = 0;
    int64_t end = 0;
};

// The stretches where the sound is not silent; gaps of silence shorter than
// `min_gap` samples (a wave's own flat parts) do not split a stretch.
std::vector<Span> sounding_spans(const std::vector<int16_t>& s, int threshold = 200, int64_t min_gap = 400);

// Frequency from the rising zero crossings between `begin` and `end`
// (interpolated between samples), at `rate` samples a second.
double crossing_frequency(const std::vector<int16_t>& s, int64_t begin, int64_t end, double rate = 44100);

// Frequency from the median length of the periods between those crossings:
// a device that skips or repeats a few samples when the host is busy breaks
// one period, not the measure.
double median_period_frequency(const std::vector<int16_t>& s, int64_t begin, int64_t end, double rate = 44100);

// Amplitude of the component at `hz` in [begin, end) (Goertzel, Hann window),
// in the sample's own units (a sine of amplitude A gives about A).
double tone_amplitude(const std::vector<int16_t>& s, int64_t begin, int64_t end, double hz, double rate = 44100);

struct WavFile {
    bool ok = false;
    std::string problem;
    uint32_t rate = 0;
    uint16_t channels = 0, bits = 0;
    std::vector<int16_t> samples;
};

// A 16-bit PCM WAV file whose RIFF and data sizes must match the file.
WavFile read_wav16(const std::string& path);

}  // namespace vex::test

namespace vex::test {

// How well `heard` holds 8-bit unsigned `samples` played at `rate` (the card
// holds each one for a period, at half of full scale for 255): the start
// (in output samples, searched in [from, to)) that fits best, and the RMS of
// the difference there relative to the RMS of the samples played.
struct Fit {
    int64_t start = -1;
    double error = 1e9;
};
Fit fit_played(const std::vector<int16_t>& heard, const std::vector<uint8_t>& samples, double rate, int64_t from,
               int64_t to, double out_rate = 44100);

}  // namespace vex::test
