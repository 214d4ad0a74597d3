/*
 * Opens SDL at the first request and keeps the outcome, failure included, so later callers get the
 * same handle or reason without another attempt.
 */
#include "platform/sdl_handle.h"

#include "platform/loaded_library.h"

namespace vex::platform {
namespace {

struct Opened {
    void* handle = nullptr;
    std::string problem;
};

Opened open_sdl() {
    Opened o;
    o.handle = open_library("libSDL2-2.0.so.0", "SDL", o.problem);
    return o;
}

}  // namespace

void* sdl_handle(std::string& problem) {
    static const Opened opened = open_sdl();
    if (!opened.handle) problem = opened.problem;
    return opened.handle;
}

}  // namespace vex::platform
