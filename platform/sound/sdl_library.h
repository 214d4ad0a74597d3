// SDL2's audio functions, from the library loaded when the machine first
// wants an audio device. A run that never sounds never loads it (SDL and the
// sound and display libraries it brings would otherwise slow every start),
// and a host without SDL simply has no audio device.
#pragma once
#include <SDL.h>

#include <string>

namespace vex::platform {

struct SdlLibrary {
    decltype(&SDL_InitSubSystem) init_subsystem = nullptr;
    decltype(&SDL_QuitSubSystem) quit_subsystem = nullptr;
    decltype(&SDL_GetError) get_error = nullptr;
    decltype(&SDL_OpenAudioDevice) open_audio_device = nullptr;
    decltype(&SDL_PauseAudioDevice) pause_audio_device = nullptr;
    decltype(&SDL_CloseAudioDevice) close_audio_device = nullptr;
};

// The functions, or nullptr (with `problem` set) when SDL cannot be loaded.
const SdlLibrary* sdl_library(std::string& problem);

}  // namespace vex::platform
