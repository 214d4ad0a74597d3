// libpng's writing functions, from the library loaded when a run first writes
// a picture. Most runs never do, and libpng with the compression library it
// brings cost every start their loading (a quarter of an empty run's time).
#pragma once
#include <png.h>

#include <string>

namespace vex::platform {

struct PngLibrary {
    decltype(&png_create_write_struct) create_write_struct = nullptr;
    decltype(&png_create_info_struct) create_info_struct = nullptr;
    decltype(&png_destroy_write_struct) destroy_write_struct = nullptr;
    // What the header's png_jmpbuf expands to.
    decltype(&png_set_longjmp_fn) set_longjmp_fn = nullptr;
    decltype(&png_init_io) init_io = nullptr;
    decltype(&png_set_compression_level) set_compression_level = nullptr;
    decltype(&png_set_filter) set_filter = nullptr;
    decltype(&png_set_IHDR) set_ihdr = nullptr;
    decltype(&png_set_PLTE) set_plte = nullptr;
    decltype(&png_write_info) write_info = nullptr;
    decltype(&png_write_row) write_row = nullptr;
    decltype(&png_write_end) write_end = nullptr;
};

// The functions, or nullptr (with `problem` set) when libpng cannot be loaded.
const PngLibrary* png_library(std::string& problem);

}  // namespace vex::platform
