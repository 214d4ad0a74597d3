#include "platform/video/png_library.h"

#include <dlfcn.h>

namespace vex::platform {
namespace {

struct Loaded {
    PngLibrary functions;
    bool ok = false;
    std::string problem;
};

template <typename F>
bool find(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(::dlsym(lib, name));
    return f != nullptr;
}

Loaded load() {
    Loaded l;
    // The soname of the library the header is from: the functions' types are the header's.
    void* lib = ::dlopen("libpng16.so.16", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = ::dlerror();
        l.problem = std::string("the PNG library cannot be loaded (") + (why ? why : "unknown reason") + ")";
        return l;
    }
    PngLibrary& f = l.functions;
    l.ok = find(lib, "png_create_write_struct", f.create_write_struct) &&
           find(lib, "png_create_info_struct", f.create_info_struct) &&
           find(lib, "png_destroy_write_struct", f.destroy_write_struct) &&
           find(lib, "png_set_longjmp_fn", f.set_longjmp_fn) && find(lib, "png_init_io", f.init_io) &&
           find(lib, "png_set_compression_level", f.set_compression_level) &&
           find(lib, "png_set_filter", f.set_filter) && find(lib, "png_set_IHDR", f.set_ihdr) &&
           find(lib, "png_set_PLTE", f.set_plte) && find(lib, "png_write_info", f.write_info) &&
           find(lib, "png_write_row", f.write_row) && find(lib, "png_write_end", f.write_end);
    if (!l.ok) l.problem = "the PNG library lacks its writing functions";
    return l;
}

}  // namespace

const PngLibrary* png_library(std::string& problem) {
    static const Loaded loaded = load();
    if (!loaded.ok) {
        problem = loaded.problem;
        return nullptr;
    }
    return &loaded.functions;
}

}  // namespace vex::platform
