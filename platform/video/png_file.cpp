#include "platform/video/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vex::platform {
namespace {

// libpng reports errors by longjmp; nothing with a destructor may live
// between the setjmp and the calls that can jump, so the rows are made first.
bool encode(std::FILE* file, const DisplayPicture& picture, const std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // A screen is rows of flat colour: the fastest compression without row
    // filters packs it about as small as the default does in a tenth of the
    // time (a screen of 100 000 lines: 10 ms instead of 100 ms).
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_picture_png(const DisplayPicture& picture, const std::string& path, std::string& problem, bool create_new) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) {
        problem = "no picture to write to " + path;
        return false;
    }
    std::vector<png_byte> rgb(picture.pixels.size() * 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const uint32_t p = picture.pixels[i];
        rgb[i * 3] = static_cast<png_byte>(p >> 16);
        rgb[i * 3 + 1] = static_cast<png_byte>(p >> 8);
        rgb[i * 3 + 2] = static_cast<png_byte>(p);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) rows[y] = rgb.data() + static_cast<size_t>(y) * picture.width * 3;

    // "x": created here, never opened through a name that exists (O_EXCL).
    std::FILE* file = std::fopen(path.c_str(), create_new ? "wbx" : "wb");
    if (!file) {
        const int error = errno;
        problem = "cannot write " + path + ": " + std::strerror(error);
        errno = error;
        return false;
    }
    bool ok = encode(file, picture, rows);
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        problem = "cannot write " + path + ": the PNG could not be completed";
        // A file made here is not left behind half written.
        if (create_new) std::remove(path.c_str());
    }
    return ok;
}

}  // namespace vex::platform
