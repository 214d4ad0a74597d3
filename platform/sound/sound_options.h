// Command-line options of the machine's sound: the card, the host's audio
// device and the WAV file of what is heard.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "host/option_spec.h"
#include "platform/sound/sound.h"

namespace vex::platform {

enum class AudioDevice { Auto, Sdl, None };

struct SoundOptions {
    std::optional<CardLocation> card = CardLocation{};  // --sound-card=none|PORT,IRQ
    AudioDevice audio = AudioDevice::Auto;              // --audio=auto|sdl|none
    std::optional<std::string> audio_out;               // --audio-out=FILE.wav
};

// True when `arg` is a sound option; `problem` is set when it is one but wrong.
bool parse_sound_option(std::string_view arg, SoundOptions& options, std::string& problem);

// The options above, for the command line and --help.
host::OptionSpecs sound_option_specs();

// Fits the card, reads BLASTER from the host's environment and opens the
// outputs. A virtual clock does not follow the wall clock, so auto opens no
// device then. False (with `problem` set) when the WAV file cannot be made
// or --audio=sdl finds no device.
bool configure_sound(Sound& sound, const SoundOptions& options, bool virtual_clock, std::string& problem);

}  // namespace vex::platform
