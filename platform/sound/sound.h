// The machine's sound: the PC speaker and the sound card, mixed on the
// machine's clock and handed to the outputs (the host's audio device, a WAV
// file). Both sources draw level steps into one band-limited synthesiser,
// so mixing is their sum; everything is rendered up to the machine's time at
// each polling point and before each change, so a change lands on the
// sample of the moment it was made, with a real or a virtual clock alike.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/machine_clock.h"
#include "platform/sound/audio_sink.h"
#include "platform/sound/band_limited_synth.h"
#include "platform/sound/pc_speaker.h"
#include "platform/sound/sound_card.h"

namespace vex::platform {

class Sound {
public:
    explicit Sound(MachineClock& clock) : clock_(clock) {}
    ~Sound() { finish(); }
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // The speaker: timer channel 2 at `divisor` with the gate open, or closed.
    void speaker_on(uint32_t divisor);
    void speaker_off();
    // The moment (us of the run) the speaker closes by itself, as a tone's
    // end is known when it starts: rendering closes it on that sample even
    // when the host runs the machine late. Cleared by speaker_on and
    // speaker_off.
    void speaker_off_due(uint64_t at_us) { speaker_due_us_ = at_us; }
    bool speaker_sounding() const { return speaker_.sounding(); }
    uint32_t speaker_divisor() const { return speaker_.divisor(); }

    // The card: fitting, probing and the driver's hardware and installation.
    SoundCard& card() { return card_; }
    // Driver services that act on machine time.
    uint16_t card_status() const { return card_.status(clock_.elapsed_us()); }
    void card_start(const SoundRecord& record);
    void card_stop();
    void card_remove();
    // When the sound playing now ends (ms of the run), or 0 when none plays.
    uint64_t card_end_ms() const;

    // The machine's environment value of BLASTER (nullopt: not set).
    std::optional<std::string> blaster;

    // Outputs. With a device wanted on first use, the host's audio device is
    // opened when the program first makes a sound (never for a silent run).
    // A device plays in real time, so the machine feeds it often while it sounds.
    void add_sink(std::unique_ptr<AudioSink> sink, bool device = false) {
        sinks_.push_back(std::move(sink));
        device_live_ = device_live_ || device;
    }
    void open_device_on_first_sound(bool want) { device_wanted_ = want; }

    // A polling point: renders everything up to the machine's time.
    void advance();
    // The run is over: renders up to now and closes the outputs.
    void finish();

private:
    void render_to(int64_t horizon);
    void render_sources_to(int64_t horizon);
    void first_sound();

    MachineClock& clock_;
    BandLimitedSynth synth_;
    PcSpeaker speaker_;
    SoundCard card_;
    std::vector<std::unique_ptr<AudioSink>> sinks_;
    std::vector<float> mixed_;
    std::vector<int16_t> pcm_;
    int64_t horizon_ = 0;  // sources drawn up to here (output samples)
    std::optional<uint64_t> speaker_due_us_;
    bool device_wanted_ = false;
    bool device_live_ = false;
    bool finished_ = false;
};

}  // namespace vex::platform
