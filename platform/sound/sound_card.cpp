/*
 * Plays a record of 8-bit samples by turning it into level steps in the synthesiser the caller
 * passes in. start only notes the record and its times; render_until draws the changes as time
 * advances, resuming at next_sample_, and stop draws up to now before it silences the card. Unless
 * install has found a card matching the driver's hardware, start and prepare refuse.
 */
#include "platform/sound/sound_card.h"

#include "platform/sound/sound_format.h"

namespace vex::platform {

std::optional<CardLocation> SoundCard::probe() const {
    if (!card_) return std::nullopt;
    for (uint16_t port : kProbePorts) {
        if (port == card_->port) return card_;
    }
    return std::nullopt;
}

void SoundCard::install() {
    // Judged once, here: a later fit or set_hardware does not touch driver_works_ until install
    // runs again.
    driver_works_ = card_ && card_->port == driver_hardware_.port && card_->irq == driver_hardware_.irq;
}

void SoundCard::remove(uint64_t now_us, BandLimitedSynth& synth) {
    stop(now_us, synth);
    driver_works_ = false;
}

uint16_t SoundCard::status(uint64_t now_us) const { return driver_works_ && active_ && now_us < end_us_ ? 1 : 0; }

bool SoundCard::prepare(const SoundRecord& record) const {
    return driver_works_ && record.memory && record.offset <= record.memory->size();
}

void SoundCard::start(const SoundRecord& record, uint64_t now_us, BandLimitedSynth& synth) {
    if (!driver_works_ || !record.memory || record.rate == 0) return;
    // The old sound has to be drawn and silenced while playing_ still holds its samples and rate.
    stop(now_us, synth);
    playing_ = record;
    // Only what lies inside the memory is played.
    const size_t size = record.memory->size();
    if (playing_.offset > size) playing_.offset = static_cast<uint32_t>(size);
    // The offset is clamped first, so this subtraction cannot wrap. With 100 bytes, offset 90 and
    // length 20, 10 samples play.
    if (playing_.length > size - playing_.offset) playing_.length = static_cast<uint16_t>(size - playing_.offset);
    active_ = true;
    start_us_ = now_us;
    // Rounded up to whole microseconds: one sample at 11025 Hz lasts 90.7 us and ends at 91.
    end_us_ = now_us + (uint64_t{playing_.length} * 1000000 + playing_.rate - 1) / playing_.rate;
    start_samples_ = samples_at_us(now_us);
    next_sample_ = 0;
}

void SoundCard::stop(uint64_t now_us, BandLimitedSynth& synth) {
    if (!active_) return;
    const double now = samples_at_us(now_us);
    render_until(now, synth);
    silence_at(now, synth);
    active_ = false;
    playing_ = SoundRecord{};
}

void SoundCard::silence_at(double time, BandLimitedSynth& synth) {
    synth.add_step(time, -level_);
    level_ = 0;
}

void SoundCard::render_until(double end, BandLimitedSynth& synth) {
    if (!active_) return;
    const double step = static_cast<double>(kOutputRate) / playing_.rate;
    const uint8_t* samples = playing_.memory->data() + playing_.offset;
    // The card holds each sample for one period; change k comes at k periods.
    while (next_sample_ <= playing_.length) {
        const double at = start_samples_ + next_sample_ * step;
        if (at >= end) return;
        // The pass at k = length draws the return to zero: 2 samples at 11025 Hz give changes at
        // 0, 4 and 8 output samples.
        const float target = next_sample_ < playing_.length
                                 ? (static_cast<float>(samples[next_sample_]) - 128.0f) / 128.0f * kLevel
                                 : 0.0f;
        synth.add_step(at, target - level_);
        level_ = target;
        ++next_sample_;
    }
    // Played out: the card goes quiet and frees the record.
    active_ = false;
    playing_ = SoundRecord{};
}

}  // namespace vex::platform
