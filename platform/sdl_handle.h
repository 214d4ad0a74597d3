// SDL2, opened when a run first wants a window or an audio device, never at
// start: SDL and the display and sound libraries it brings along would
// otherwise cost every run their loading, whether it opens a window or not.
#pragma once
#include <string>

namespace vex::platform {

// The library's handle for dlsym, or nullptr (with `problem` set to why)
// when this host has no SDL2. Opened once.
void* sdl_handle(std::string& problem);

}  // namespace vex::platform
