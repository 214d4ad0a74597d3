#include "platform/sdl_handle.h"

namespace vex::platform {
namespace {

struct Opened {
    void* handle = nullptr;
    std::string problem;
};

Opened open_sdl() {
    Opened o;
    o.handle = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!o.handle) {
        const char* why = ::dlerror();
        o.problem = std::string("SDL cannot be loaded (") + (why ? why : "unknown reason") + ")";
    }
    return o;
}

}  // namespace

void* sdl_handle(std::string& problem) {
    static const Opened opened = open_sdl();
    if (!opened.handle) problem = opened.problem;
    return opened.handle;
}

}  // namespace vex::platform
