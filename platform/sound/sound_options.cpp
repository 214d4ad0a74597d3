/*
 * Turns the sound arguments of the command line into a SoundOptions and then applies that to a
 * Sound. parse_sound_option takes one argument at a time and touches only the options;
 * configure_sound runs afterwards, fits the card, hands over BLASTER and attaches the outputs.
 * Both report trouble through `problem`, but only configure_sound also says so by its result.
 */
#include "platform/sound/sound_options.h"

#include <cstdlib>

#include "platform/sound/sdl_audio.h"
#include "platform/sound/wav_writer.h"

namespace vex::platform {
namespace {

// The character after the name must be '=', which keeps --audio from claiming --audio-out=x. An
// empty value is accepted here and left to the caller to judge.
bool value_of(std::string_view arg, std::string_view name, std::string_view& value) {
    if (arg.size() <= name.size() || arg.substr(0, name.size()) != name || arg[name.size()] != '=') return false;
    value = arg.substr(name.size() + 1);
    return true;
}

// Reads digits in base 10 or 16 and leaves `out` alone on failure. Hexadecimal 220 builds up as 2,
// 34, 544.
bool parse_unsigned(std::string_view text, int base, unsigned limit, unsigned& out) {
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    // Six digits at most keep v far from overflow: even FFFFFF fits in 32 bits. A bare "0x" keeps
    // its prefix and fails at the x.
    if (text.empty() || text.size() > 6) return false;
    unsigned v = 0;
    for (char c : text) {
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return false;
        if (d >= static_cast<unsigned>(base)) return false;
        v = v * static_cast<unsigned>(base) + d;
    }
    if (v > limit) return false;
    out = v;
    return true;
}

}  // namespace

bool parse_sound_option(std::string_view arg, SoundOptions& options, std::string& problem) {
    std::string_view v;
    if (value_of(arg, "--sound-card", v)) {
        if (v == "none") {
            options.card.reset();
            return true;
        }
        const size_t comma = v.find(',');
        unsigned port = 0, irq = 0;
        if (comma == std::string_view::npos || !parse_unsigned(v.substr(0, comma), 16, 0xFFFF, port) ||
            !parse_unsigned(v.substr(comma + 1), 10, 15, irq) || irq == 0) {
            // The result is still true, as the argument was recognised; `problem` alone carries
            // the error, and the card chosen before stays.
            problem = "--sound-card is none or PORT,IRQ (port in hexadecimal, such as 220,5)";
            return true;
        }
        options.card = CardLocation{static_cast<uint16_t>(port), static_cast<uint8_t>(irq)};
        return true;
    }
    if (value_of(arg, "--audio", v)) {
        if (v == "auto") options.audio = AudioDevice::Auto;
        else if (v == "sdl") options.audio = AudioDevice::Sdl;
        else if (v == "none") options.audio = AudioDevice::None;
        else problem = "--audio is auto, sdl or none";
        return true;
    }
    if (value_of(arg, "--audio-out", v)) {
        options.audio_out = std::string(v);
        return true;
    }
    return false;
}

namespace {

// These entries only describe the options. parse_sound_option spells out the names and value forms
// itself, so a change to one needs the same change in the other.
constexpr host::OptionSpec kSoundOptions[] = {
    {"sound-card", true, "=none|PORT,IRQ",
     "the sound card's base port (hexadecimal) and interrupt (default 220,5);\n"
     "none: no card, probing finds nothing. The program finds the card by\n"
     "the BLASTER environment variable (such as 'A220 I5 D1') or, when that\n"
     "is empty or lacks an A or an I, by probing"},
    {"audio", true, "=auto|sdl|none",
     "sound on the host's audio device: auto uses it when one opens\n"
     "(never with --clock=virtual), sdl insists on it, none keeps quiet"},
    {"audio-out", true, "=FILE.wav",
     "everything the program sounds, speaker and card mixed, as a 16-bit\n"
     "mono WAV at 44100 Hz on the machine's clock (silence included),\n"
     "whole however the run ends; the same every run with --clock=virtual"},
};

}  // namespace

host::OptionSpecs sound_option_specs() { return kSoundOptions; }

bool configure_sound(Sound& sound, const SoundOptions& options, bool virtual_clock, std::string& problem) {
    sound.card().fit(options.card);
    // Left unset when the host has no BLASTER, which stays distinct from a variable that is set
    // but empty.
    if (const char* blaster = std::getenv("BLASTER")) sound.blaster = std::string(blaster);
    if (options.audio_out) {
        auto file = std::make_unique<WavWriter>();
        if (!file->open(*options.audio_out, problem)) return false;
        // Not marked as a device, so a file alone never makes Sound ask the clock for frequent
        // wake-ups.
        sound.add_sink(std::move(file));
    }
    if (options.audio == AudioDevice::Sdl) {
        auto device = SdlAudio::open(problem);
        if (!device) return false;
        sound.add_sink(std::move(device), true);
    } else if (options.audio == AudioDevice::Auto && !virtual_clock) {
        // Only notes the wish: Sound opens the device at the first sound and drops a failure,
        // whereas sdl above fails at once.
        sound.open_device_on_first_sound(true);
    }
    return true;
}

}  // namespace vex::platform
