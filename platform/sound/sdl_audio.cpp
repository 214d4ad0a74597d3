#include "platform/sound/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <thread>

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

// The ALSA library that SDL may load reports every device it cannot open on
// standard error, which would litter the program's screen on a host without
// sound. Its messages go nowhere once it has a handler of ours; loading it
// here first means SDL finds it with the handler already in place.
void quiet_alsa_handler(const char*, int, const char*, int, const char*, ...) {}

void quieten_alsa() {
    static const bool done = [] {
        void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa) return true;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) {
            set(&quiet_alsa_handler);
        }
        return true;  // stays loaded: SDL uses the same library
    }();
    (void)done;
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(std::string& problem) {
    quieten_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        problem = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudio> sink(new SdlAudio());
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
    sink->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (sink->device_ == 0) {
        problem = std::string("no audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(sink->device_, 0);
    return sink;
}

SdlAudio::~SdlAudio() {
    if (!closed_) {
        closed_ = true;
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace vex::platform
