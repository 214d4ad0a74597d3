/*
 * Opens a shared library with its symbols bound immediately, so an unresolved function fails here
 * with a reason, not in a later call.
 */
#include "platform/loaded_library.h"

namespace vex::platform {

void* open_library(const char* soname, const char* what, std::string& problem) {
    void* lib = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = ::dlerror();
        problem = std::string(what) + " cannot be loaded (" + (why ? why : "unknown reason") + ")";
    }
    return lib;
}

}  // namespace vex::platform
