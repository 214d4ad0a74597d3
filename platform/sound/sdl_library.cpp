#include "platform/sound/sdl_library.h"

#include <dlfcn.h>

#include "platform/loaded_library.h"
#include "platform/sdl_handle.h"

namespace vex::platform {
namespace {

// The ALSA library that SDL may load reports every device it cannot open on
// standard error, which would litter the program's screen on a host without
// sound. Its messages go nowhere once it has a handler of ours; loading it
// here first means SDL finds it with the handler already in place.
void quiet_alsa_handler(const char*, int, const char*, int, const char*, ...) {}

void quieten_alsa() {
    void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(&quiet_alsa_handler);
    // It stays loaded: SDL uses the same library.
}

using Loaded = LoadedFunctions<SdlLibrary>;

Loaded load() {
    Loaded l;
    quieten_alsa();
    std::string why;
    void* lib = sdl_handle(why);
    if (!lib) {
        l.problem = "no audio: " + why;
        return l;
    }
    SdlLibrary& f = l.functions;
    l.ok = find_function(lib, "SDL_InitSubSystem", f.init_subsystem) &&
           find_function(lib, "SDL_QuitSubSystem", f.quit_subsystem) &&
           find_function(lib, "SDL_GetError", f.get_error) &&
           find_function(lib, "SDL_OpenAudioDevice", f.open_audio_device) &&
           find_function(lib, "SDL_PauseAudioDevice", f.pause_audio_device) &&
           find_function(lib, "SDL_CloseAudioDevice", f.close_audio_device);
    if (!l.ok) l.problem = "no audio: the SDL library lacks its audio functions";
    return l;
}

}  // namespace

const SdlLibrary* sdl_library(std::string& problem) {
    static const Loaded loaded = load();
    return loaded.get(problem);
}

}  // namespace vex::platform
