// The emulated sound card and the services of its driver kit: the card sits
// at a base port with an interrupt line (or is absent), the driver is told
// the hardware, installed and removed, and then prepares, starts, reports and
// stops 8-bit unsigned sound that plays in the background on machine time.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sound/band_limited_synth.h"

namespace vex::platform {

// Where a card answers.
struct CardLocation {
    uint16_t port = 0x220;
    uint8_t irq = 5;
};

// The sound record of the driver services: the samples (a part of memory the
// program loaded), their count and the playback rate. The memory is shared
// so the card never reads samples that were freed under it.
struct SoundRecord {
    std::shared_ptr<const std::vector<uint8_t>> memory;
    uint32_t offset = 0;
    uint16_t length = 0;
    uint16_t rate = 0;
};

class SoundCard {
public:
    // Base ports a probe tries, in order.
    static constexpr uint16_t kProbePorts[] = {0x220, 0x210, 0x230, 0x240, 0x250, 0x260};
    // Output level of a sample of 255 (128 is silence).
    static constexpr float kLevel = 0.5f;

    // The card in the machine: nullopt for none.
    void fit(std::optional<CardLocation> card) { card_ = card; }
    const std::optional<CardLocation>& fitted() const { return card_; }

    // Probe: the first of the probe ports where the card answers.
    std::optional<CardLocation> probe() const;

    // Driver: the hardware it is to drive, install and remove. Installing
    // for hardware that is not there leaves a driver that does nothing.
    void set_hardware(CardLocation where) { driver_hardware_ = where; }
    void install();
    void remove(uint64_t now_us, BandLimitedSynth& synth);
    bool driver_works() const { return driver_works_; }

    // Driver services. status: non-zero while a sound plays.
    uint16_t status(uint64_t now_us) const;
    // Prepares the audio in place for the card; the card plays the 8-bit
    // unsigned samples as they are, so the record only has to be sound.
    bool prepare(const SoundRecord& record) const;
    // Starts playing at once; the sound goes on in the background.
    void start(const SoundRecord& record, uint64_t now_us, BandLimitedSynth& synth);
    void stop(uint64_t now_us, BandLimitedSynth& synth);

    // Draws the sample changes before `end` (output samples).
    void render_until(double end, BandLimitedSynth& synth);
    bool sounding(uint64_t now_us) const { return status(now_us) != 0; }
    // When the sound playing ends (ms of the run, rounded up), 0 when none plays.
    uint64_t end_ms(uint64_t now_us) const { return sounding(now_us) ? (end_us_ + 999) / 1000 : 0; }

private:
    void silence_at(double time, BandLimitedSynth& synth);

    std::optional<CardLocation> card_ = CardLocation{};
    CardLocation driver_hardware_{};
    bool driver_works_ = false;

    // The sound playing, if any.
    SoundRecord playing_;
    bool active_ = false;
    uint64_t start_us_ = 0;
    uint64_t end_us_ = 0;
    double start_samples_ = 0;
    uint32_t next_sample_ = 0;  // the next sample whose change is still to draw
    float level_ = 0;
};

}  // namespace vex::platform
