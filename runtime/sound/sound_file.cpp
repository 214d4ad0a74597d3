#include "runtime/sound/sound_file.h"

#include <cstring>

namespace vex::sound {
namespace {

constexpr uint32_t kVoiceHeader = 32;
constexpr uint32_t kWaveHeader = 44;

bool starts_with(const uint8_t* bytes, size_t size, size_t at, const char* text) {
    const size_t n = std::strlen(text);
    return size >= at + n && std::memcmp(bytes + at, text, n) == 0;
}

}  // namespace

SoundFileLayout read_sound_file(const uint8_t* bytes, size_t size, uint16_t default_rate) {
    SoundFileLayout f;
    f.rate = default_rate;
    f.length = static_cast<uint32_t>(size);
    if (starts_with(bytes, size, 0, "Cre")) {
        f.kind = SoundFileKind::CreativeVoice;
        // A file too short for its header has no samples to play; a time
        // constant of 255 would give a rate divisor of 0.
        if (size < kVoiceHeader || bytes[31] != 0 || bytes[24] != 0x29 || bytes[30] == 255) {
            f.refused = true;
            return f;
        }
        f.rate = static_cast<uint16_t>(996000u / (255u - bytes[30]));
        f.start = kVoiceHeader;
        f.length = static_cast<uint32_t>(size) - kVoiceHeader;
        return f;
    }
    if (starts_with(bytes, size, 8, "WAV")) {
        f.kind = SoundFileKind::Wave;
        // A rate of 0 would never end; too short a file has no samples.
        if (size < kWaveHeader || bytes[34] != 8 || bytes[22] != 1) {
            f.refused = true;
            return f;
        }
        f.rate = static_cast<uint16_t>(bytes[28] | bytes[29] << 8);
        if (f.rate == 0) {
            f.refused = true;
            return f;
        }
        f.start = kWaveHeader;
        f.length = static_cast<uint32_t>(size) - kWaveHeader;
    }
    return f;
}

}  // namespace vex::sound
