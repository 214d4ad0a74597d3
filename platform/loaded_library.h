// Libraries opened when a run first wants them, never at start: a library
// and those it brings along would otherwise cost every run their loading,
// whether it uses them or not. A library's functions are looked up into a
// struct of pointers typed by its own header.
#pragma once
#include <dlfcn.h>

#include <string>

namespace vex::platform {

// The handle of the library `soname` for dlsym, or nullptr with `problem`
// set to "<what> cannot be loaded (<the loader's reason>)".
void* open_library(const char* soname, const char* what, std::string& problem);

// Looks `name` up in `lib` into `f`; false when the library lacks it.
template <typename F>
bool find_function(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(::dlsym(lib, name));
    return f != nullptr;
}

// A library's functions as looked up once: usable when `ok`, else `problem`
// says why not.
template <typename Functions>
struct LoadedFunctions {
    Functions functions;
    bool ok = false;
    std::string problem;

    // The functions, or nullptr with `why` set.
    const Functions* get(std::string& why) const {
        if (!ok) {
            why = problem;
            return nullptr;
        }
        return &functions;
    }
};

}  // namespace vex::platform
