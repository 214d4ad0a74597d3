// The runtime's sound state: the one-tone queue of the speaker and the
// digitised sound state of the card's driver.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace vex::sound {

struct ToneQueue {
    int16_t remaining = 0;    // ticks the current tone lasts; above 0: a tone runs
    uint32_t start_tick = 0;  // BIOS tick count when it started
};

struct SoundState {
    ToneQueue tone;
    uint16_t driver_installed = 0;
    // The file last played, held until the next sound-file statement frees it.
    std::shared_ptr<const std::vector<uint8_t>> buffer;
};

}  // namespace vex::sound
