// What a sound file holds, from its first bytes: a Creative Voice file, a
// WAVE file or raw 8-bit samples, with the rate and the part to play.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vex::sound {

enum class SoundFileKind { Raw, CreativeVoice, Wave };

struct SoundFileLayout {
    SoundFileKind kind = SoundFileKind::Raw;
    bool refused = false;  // not a form the card plays (runtime error 1056)
    uint16_t rate = 0;     // samples per second
    uint32_t start = 0;    // first sample byte
    uint32_t length = 0;   // sample bytes
};

// The most of a file that is loaded; longer files are cut.
inline constexpr uint32_t kMaxSoundBytes = 65535;

// `bytes` is the loaded part of the file (at most kMaxSoundBytes).
SoundFileLayout read_sound_file(const uint8_t* bytes, size_t size, uint16_t default_rate);

}  // namespace vex::sound
