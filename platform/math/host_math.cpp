/*
 * Calls the C library's mathematics through pointers looked up at run time. The first wrapper
 * called runs load(), which opens libm and fills the whole of Functions; later calls use the
 * stored pointers. A missing library or function ends the program with a message, so no wrapper
 * meets a null pointer.
 */
#include "platform/math/host_math.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/loaded_library.h"

namespace vex::platform::math {
namespace {

struct Functions {
    double (*sin)(double) = nullptr;
    double (*cos)(double) = nullptr;
    double (*tan)(double) = nullptr;
    double (*atan2)(double, double) = nullptr;
    double (*pow)(double, double) = nullptr;
    double (*sqrt)(double) = nullptr;
    long (*lround)(double) = nullptr;
};

template <typename F>
void find(void* lib, const char* name, F& f) {
    if (!find_function(lib, name, f)) {
        // The wrappers return plain numbers and have no way to report a failure.
        std::fprintf(stderr, "runvex: the C library's mathematics lack %s\n", name);
        std::abort();
    }
}

Functions load() {
    // Part of the C library itself: a host that runs this program has it.
    std::string problem;
    void* lib = open_library("libm.so.6", "the C library's mathematics", problem);
    if (!lib) {
        std::fprintf(stderr, "runvex: %s\n", problem.c_str());
        std::abort();
    }
    Functions f;
    find(lib, "sin", f.sin);
    find(lib, "cos", f.cos);
    find(lib, "tan", f.tan);
    find(lib, "atan2", f.atan2);
    find(lib, "pow", f.pow);
    find(lib, "sqrt", f.sqrt);
    find(lib, "lround", f.lround);
    return f;
}

const Functions& functions() {
    // Initialized once, even if several threads make the first call together. The library stays
    // open, as these pointers lead into it.
    static const Functions f = load();
    return f;
}

}  // namespace

double sin(double x) { return functions().sin(x); }
double cos(double x) { return functions().cos(x); }
double tan(double x) { return functions().tan(x); }
double atan2(double y, double x) { return functions().atan2(y, x); }
double pow(double x, double y) { return functions().pow(x, y); }
double sqrt(double x) { return functions().sqrt(x); }
long lround(double x) { return functions().lround(x); }

}  // namespace vex::platform::math
