#include "platform/sound/sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/sound/sdl_audio.h"
#include "platform/sound/sound_format.h"

namespace vex::platform {
namespace {

// Rendered in pieces no longer than this, so the synthesiser's window
// always holds a piece with its steps' tails.
constexpr int64_t kChunk = 4096;
// While something sounds for a device, the machine looks in this often.
constexpr uint64_t kFeedMs = 10;

}  // namespace

void Sound::render_to(int64_t horizon) {
    if (speaker_due_us_) {
        const double due = std::max(samples_at_us(*speaker_due_us_), static_cast<double>(horizon_));
        if (due < static_cast<double>(horizon)) {
            render_sources_to(static_cast<int64_t>(std::floor(due)));
            speaker_.off(due, synth_);
            speaker_due_us_.reset();
        }
    }
    render_sources_to(horizon);
}

void Sound::render_sources_to(int64_t horizon) {
    // Nobody listens and nothing sounds: time just moves on.
    if (sinks_.empty() && !speaker_.sounding() && !card_.sounding(clock_.elapsed_us()) && horizon > horizon_) {
        synth_.skip_to(horizon - BandLimitedSynth::kHalfWidth);
        horizon_ = horizon;
        return;
    }
    while (horizon_ < horizon) {
        const int64_t h = std::min(horizon, horizon_ + kChunk);
        speaker_.render_until(static_cast<double>(h), synth_);
        card_.render_until(static_cast<double>(h), synth_);
        horizon_ = h;
        const int64_t final_end = h - BandLimitedSynth::kHalfWidth;
        if (final_end <= synth_.emitted()) continue;
        mixed_.clear();
        synth_.emit(final_end, mixed_);
        if (sinks_.empty()) continue;
        pcm_.resize(mixed_.size());
        for (size_t i = 0; i < mixed_.size(); ++i) pcm_[i] = to_pcm16(mixed_[i]);
        for (auto& sink : sinks_) sink->write(pcm_.data(), pcm_.size());
    }
}

void Sound::advance() {
    if (finished_) return;
    const uint64_t now_us = clock_.elapsed_us();
    render_to(static_cast<int64_t>(std::floor(samples_at_us(now_us))));
    if (device_live_ && (speaker_.sounding() || card_.sounding(now_us))) clock_.wake_by(now_us / 1000 + kFeedMs);
}

void Sound::first_sound() {
    if (!device_wanted_) return;
    device_wanted_ = false;
    std::string problem;
    // auto: a host without audio simply stays silent.
    if (auto device = SdlAudio::open(problem)) add_sink(std::move(device), true);
}

void Sound::speaker_on(uint32_t divisor) {
    if (finished_) return;
    first_sound();
    advance();
    speaker_due_us_.reset();
    speaker_.on(samples_at_us(clock_.elapsed_us()), divisor, synth_);
}

void Sound::speaker_off() {
    if (finished_) return;
    advance();
    speaker_due_us_.reset();
    speaker_.off(samples_at_us(clock_.elapsed_us()), synth_);
}

void Sound::card_start(const SoundRecord& record) {
    if (finished_) return;
    first_sound();
    advance();
    card_.start(record, clock_.elapsed_us(), synth_);
}

void Sound::card_stop() {
    if (finished_) return;
    advance();
    card_.stop(clock_.elapsed_us(), synth_);
}

void Sound::card_remove() {
    if (finished_) return;
    advance();
    card_.remove(clock_.elapsed_us(), synth_);
}

uint64_t Sound::card_end_ms() const { return card_.end_ms(clock_.elapsed_us()); }

void Sound::finish() {
    if (finished_) return;
    advance();
    finished_ = true;
    // Nothing changes any more: draw the sources a window ahead and let the
    // last steps out in full, so the file ends at the run's last moment.
    speaker_.render_until(static_cast<double>(horizon_ + BandLimitedSynth::kHalfWidth), synth_);
    card_.render_until(static_cast<double>(horizon_ + BandLimitedSynth::kHalfWidth), synth_);
    mixed_.clear();
    synth_.emit(horizon_, mixed_);
    pcm_.resize(mixed_.size());
    for (size_t i = 0; i < mixed_.size(); ++i) pcm_[i] = to_pcm16(mixed_[i]);
    for (auto& sink : sinks_) {
        sink->write(pcm_.data(), pcm_.size());
        sink->finish();
    }
}

}  // namespace vex::platform
