// The host's audio device through SDL2's audio part alone, so it works in
// every front end, a terminal's too. The device's thread plays from a ring
// the runtime fills; it starts playing once a little is queued, and after
// running dry it waits for that much again rather than stuttering.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound/audio_sink.h"
#include "platform/sound/sample_ring.h"
#include "platform/sound/sdl_library.h"

namespace vex::platform {

class SdlAudio : public AudioSink {
public:
    // nullptr (with `problem` set) when no device opens.
    static std::unique_ptr<SdlAudio> open(std::string& problem);
    ~SdlAudio() override;

    void write(const int16_t* samples, size_t count) override;
    // Lets what is queued play out (a short while at most), then closes.
    void finish() override;

    // Samples queued for the device.
    size_t queued() const { return ring_.queued(); }

private:
    explicit SdlAudio(const SdlLibrary& sdl) : sdl_(sdl) {}
    static void callback(void* self, uint8_t* stream, int len);

    const SdlLibrary& sdl_;
    SampleRing ring_{1 << 15};
    uint32_t device_ = 0;
    std::atomic<bool> started_{false};  // playing, not waiting to fill up
    bool closed_ = false;
};

}  // namespace vex::platform
