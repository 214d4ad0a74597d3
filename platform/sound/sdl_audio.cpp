#include "platform/sound/sdl_audio.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/sound/sdl_library.h"
#include "platform/sound/sound_format.h"

namespace vex::platform {
namespace {

// Queued before the device starts playing: covers the runtime's slowest
// polling while something sounds.
constexpr size_t kStartFill = 1536;
// More than this queued means the machine ran ahead of the device (a
// virtual clock, or a device clock slower than the host's): new samples are
// dropped until it catches up, so the delay never grows.
constexpr size_t kMostQueued = 8192;
constexpr int kDrainMs = 400;

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(std::string& problem) {
    const SdlLibrary* sdl = sdl_library(problem);
    if (!sdl) return nullptr;
    if (sdl->init_subsystem(SDL_INIT_AUDIO) != 0) {
        problem = std::string("no audio: ") + sdl->get_error();
        return nullptr;
    }
    std::unique_ptr<SdlAudio> sink(new SdlAudio(*sdl));
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    // 10 ms a buffer: a whole number of milliseconds, so a driver that
    // paces itself in milliseconds (SDL's disk writer) keeps real time.
    want.samples = static_cast<uint16_t>(kOutputRate / 100);
    want.callback = &SdlAudio::callback;
    want.userdata = sink.get();
    SDL_AudioSpec have{};
    sink->device_ = sdl->open_audio_device(nullptr, 0, &want, &have, 0);
    if (sink->device_ == 0) {
        problem = std::string("no audio device: ") + sdl->get_error();
        sink->closed_ = true;
        sdl->quit_subsystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    sdl->pause_audio_device(sink->device_, 0);
    return sink;
}

SdlAudio::~SdlAudio() {
    if (!closed_) {
        closed_ = true;
        sdl_.close_audio_device(device_);
        sdl_.quit_subsystem(SDL_INIT_AUDIO);
    }
}

void SdlAudio::callback(void* self, uint8_t* stream, int len) {
    auto& sink = *static_cast<SdlAudio*>(self);
    auto* out = reinterpret_cast<int16_t*>(stream);
    const size_t wanted = static_cast<size_t>(len) / sizeof(int16_t);
    size_t got = 0;
    if (!sink.started_ && sink.ring_.queued() >= kStartFill) sink.started_ = true;
    if (sink.started_) got = sink.ring_.take(out, wanted);
    if (got < wanted) {
        std::memset(out + got, 0, (wanted - got) * sizeof(int16_t));
        sink.started_ = false;  // ran dry: fill up again first
    }
}

void SdlAudio::write(const int16_t* samples, size_t count) {
    if (closed_ || ring_.queued() > kMostQueued) return;
    ring_.put(samples, count);
}

void SdlAudio::finish() {
    if (closed_) return;
    // The device plays what is queued, even less than its start fill.
    started_ = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainMs);
    while (ring_.queued() > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    closed_ = true;
    sdl_.close_audio_device(device_);
    sdl_.quit_subsystem(SDL_INIT_AUDIO);
}

}  // namespace vex::platform
