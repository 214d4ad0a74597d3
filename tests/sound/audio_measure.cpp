/*
 * Works on plain vectors of 16-bit samples, with positions counted in samples and no state kept
 * between calls. Both frequency measures start from one list of interpolated zero crossings and
 * differ in how they reduce it, while amplitude comes from a correlation and the fit from trying
 * every start. The frequency and amplitude functions index directly with begin and end, so callers
 * must keep both within the vector; the spans found by the first function do.
 */
#include "sound/audio_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "support/test_support.h"

namespace vex::test {

std::vector<Span> sounding_spans(const std::vector<int16_t>& s, int threshold, int64_t min_gap) {
    std::vector<Span> spans;
    int64_t last_loud = -1;
    for (int64_t i = 0; i < static_cast<int64_t>(s.size()); ++i) {
        if (std::abs(s[static_cast<size_t>(i)]) < threshold) continue;
        // With min_gap 400, loud samples at 100 and 500 share a span, while 100 and 501 start a
        // second one.
        if (spans.empty() || i - last_loud > min_gap) spans.push_back(Span{i, i + 1});
        spans.back().end = i + 1;
        last_loud = i;
    }
    return spans;
}

namespace {

// The rising zero crossings between `begin` and `end`, interpolated between
// samples. A crossing counts only after the wave was clearly below zero, so
// the ripple of an edge's first moment is not taken for a period.
std::vector<double> rising_crossings(const std::vector<int16_t>& s, int64_t begin, int64_t end) {
    constexpr int kHysteresis = 500;
    std::vector<double> at;
    bool armed = false;
    for (int64_t i = begin + 1; i < end; ++i) {
        const double a = s[static_cast<size_t>(i - 1)], b = s[static_cast<size_t>(i)];
        if (b < -kHysteresis) armed = true;
        if (armed && a < 0 && b >= 0) {
            // With a = -300 at sample 10 and b = 100 at 11, the crossing is at 10.75. The signs
            // tested above keep b - a above zero.
            at.push_back(static_cast<double>(i - 1) + (-a) / (b - a));
            armed = false;
        }
    }
    return at;
}

}  // namespace

double crossing_frequency(const std::vector<int16_t>& s, int64_t begin, int64_t end, double rate) {
    const std::vector<double> at = rising_crossings(s, begin, end);
    if (at.size() < 2) return 0;
    // N crossings enclose N - 1 periods: 11 crossings spread over 1000 samples at 44100 give 441
    // Hz.
    return static_cast<double>(at.size() - 1) * rate / (at.back() - at.front());
}

double median_period_frequency(const std::vector<int16_t>& s, int64_t begin, int64_t end, double rate) {
    const std::vector<double> at = rising_crossings(s, begin, end);
    if (at.size() < 2) return 0;
    std::vector<double> periods;
    for (size_t i = 1; i < at.size(); ++i) periods.push_back(at[i] - at[i - 1]);
    // Only the middle element has to be in its sorted place; for an even count this is the upper
    // of the two middle ones.
    std::nth_element(periods.begin(), periods.begin() + static_cast<std::ptrdiff_t>(periods.size() / 2), periods.end());
    return rate / periods[periods.size() / 2];
}

double tone_amplitude(const std::vector<int16_t>& s, int64_t begin, int64_t end, double hz, double rate) {
    const double n = static_cast<double>(end - begin);
    const double w = 2 * M_PI * hz / rate;
    double re = 0, im = 0, window_sum = 0;
    for (int64_t i = begin; i < end; ++i) {
        const double k = static_cast<double>(i - begin);
        const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * k / n);
        const double v = s[static_cast<size_t>(i)] * hann;
        // Summing against both cosine and sine makes the result independent of the tone's phase.
        re += v * std::cos(w * k);
        im -= v * std::sin(w * k);
        window_sum += hann;
    }
    // A sine of amplitude A correlates to about A / 2 times the window's sum, hence the factor 2.
    return 2 * std::sqrt(re * re + im * im) / window_sum;
}

namespace {

uint32_t le32(const std::string& b, size_t at) {
    // Going through uint8_t stops bytes of 0x80 and up from being sign-extended over the others.
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
                                 static_cast<uint8_t>(b[at + 2]) << 16 |
                                 static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
uint16_t le16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

}  // namespace

WavFile read_wav16(const std::string& path) {
    WavFile w;
    const std::string b = read_file(path);
    // The length test comes first because the fixed offsets read below need all 44 header bytes.
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
        b.compare(36, 4, "data") != 0) {
        w.problem = "not a plain WAV file";
        return w;
    }
    const uint32_t data = le32(b, 40);
    // The RIFF size leaves out its first 8 bytes: 200 bytes of samples make a 244-byte file with
    // sizes 236 and 200. Chunks after the data are therefore rejected.
    if (le32(b, 4) != b.size() - 8 || data != b.size() - 44) {
        w.problem = "sizes in the header do not match the file: RIFF " + std::to_string(le32(b, 4)) + ", data " +
                    std::to_string(data) + ", file " + std::to_string(b.size());
        return w;
    }
    w.channels = le16(b, 22);
    w.rate = le32(b, 24);
    w.bits = le16(b, 34);
    for (size_t i = 44; i + 1 < b.size(); i += 2) w.samples.push_back(static_cast<int16_t>(le16(b, i)));
    w.ok = true;
    return w;
}

}  // namespace vex::test

namespace vex::test {

Fit fit_played(const std::vector<int16_t>& heard, const std::vector<uint8_t>& samples, double rate, int64_t from,
               int64_t to, double out_rate) {
    const double step = out_rate / rate;
    const int64_t span = static_cast<int64_t>(static_cast<double>(samples.size()) * step);
    std::vector<double> expected(static_cast<size_t>(span));
    double power = 0;
    for (int64_t n = 0; n < span; ++n) {
        // Each input sample is held for step outputs, 4 at a rate of 11025; min keeps rounding
        // from indexing past the last one.
        const size_t k = std::min(samples.size() - 1, static_cast<size_t>(static_cast<double>(n) / step));
        // 128 is silence and 255 becomes about 16255.
        expected[static_cast<size_t>(n)] = (samples[k] - 128.0) / 128.0 * 0.5 * 32767.0;
        power += expected[static_cast<size_t>(n)] * expected[static_cast<size_t>(n)];
    }
    Fit best;
    // Empty or all-128 input has no power to divide by, so the default Fit, with start -1, is
    // returned.
    if (power == 0) return best;
    for (int64_t start = from; start < to; ++start) {
        if (start < 0 || start + span > static_cast<int64_t>(heard.size())) continue;
        double diff = 0;
        for (int64_t n = 0; n < span; ++n) {
            const double d = heard[static_cast<size_t>(start + n)] - expected[static_cast<size_t>(n)];
            diff += d * d;
        }
        const double error = std::sqrt(diff / power);
        // The strict comparison keeps the earliest of equally good starts.
        if (error < best.error) best = Fit{start, error};
    }
    return best;
}

}  // namespace vex::test
