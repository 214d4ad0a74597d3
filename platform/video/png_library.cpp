/*
 * Looks up libpng's writing functions by name at run time and hands the filled table, or a problem
 * text, to whoever asks.
 */
#include "platform/video/png_library.h"

#include "platform/loaded_library.h"

namespace vex::platform {
namespace {

using Loaded = LoadedFunctions<PngLibrary>;

Loaded load() {
    Loaded l;
    // The soname of the library the header is from: the functions' types are the header's.
    void* lib = open_library("libpng16.so.16", "the PNG library", l.problem);
    if (!lib) return l;
    PngLibrary& f = l.functions;
    // The chain stops at the first name that is not found, which leaves the later pointers null,
    // so the table may be used only when ok is true.
    l.ok = find_function(lib, "png_create_write_struct", f.create_write_struct) &&
           find_function(lib, "png_create_info_struct", f.create_info_struct) &&
           find_function(lib, "png_destroy_write_struct", f.destroy_write_struct) &&
           find_function(lib, "png_set_longjmp_fn", f.set_longjmp_fn) && find_function(lib, "png_init_io", f.init_io) &&
           find_function(lib, "png_set_compression_level", f.set_compression_level) &&
           find_function(lib, "png_set_filter", f.set_filter) && find_function(lib, "png_set_IHDR", f.set_ihdr) &&
           find_function(lib, "png_set_PLTE", f.set_plte) && find_function(lib, "png_write_info", f.write_info) &&
           find_function(lib, "png_write_row", f.write_row) && find_function(lib, "png_write_end", f.write_end);
    if (!l.ok) l.problem = "the PNG library lacks its writing functions";
    return l;
}

}  // namespace

const PngLibrary* png_library(std::string& problem) {
    // A local static runs load() on the first call only, so a failed load is remembered as well
    // and not tried again.
    static const Loaded loaded = load();
    return loaded.get(problem);
}

}  // namespace vex::platform
