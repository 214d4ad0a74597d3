#include "platform/video/png_file.h"

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/video/png_library.h"

namespace vex::platform {
namespace {

// The colours of a picture when it has at most 256, each with its palette
// index. A screen shows 16 or so: a palette PNG stores a pixel in four bits
// instead of 24 and compresses in a fraction of the time.
class ColourIndex {
public:
    static constexpr size_t kMaxColours = 256;

    // False when the picture has more colours than a palette holds.
    bool collect(const std::vector<uint32_t>& pixels) {
        uint32_t last = 0;
        bool any = false;
        for (const uint32_t c : pixels) {
            if (any && c == last) continue;  // screens are runs of one colour
            any = true;
            last = c;
            if (find(c) < 0) {
                if (count_ == kMaxColours) return false;
                Slot& s = slots_[free_slot(c)];
                s = {c, static_cast<int16_t>(count_)};
                palette_[count_++] =
                    png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)};
            }
        }
        return true;
    }
    size_t count() const { return count_; }
    const png_color* palette() const { return palette_.data(); }
    // The smallest depth PNG allows that holds every index: 1, 2, 4 or 8 bits.
    int depth() const { return count_ <= 2 ? 1 : count_ <= 4 ? 2 : count_ <= 16 ? 4 : 8; }
    // Only for colours `collect` saw.
    uint8_t index_of(uint32_t c) const { return static_cast<uint8_t>(find(c)); }

private:
    struct Slot {
        uint32_t colour = 0;
        int16_t index = -1;
    };
    // Twice the colours' room, so that a probe soon finds a colour or a hole.
    static constexpr size_t kSlots = 2 * kMaxColours;

    static size_t home(uint32_t c) { return (c * 2654435761u) >> 23; }  // 9 bits: kSlots
    int find(uint32_t c) const {
        for (size_t i = home(c);; i = (i + 1) % kSlots) {
            if (slots_[i].index < 0) return -1;
            if (slots_[i].colour == c) return slots_[i].index;
        }
    }
    size_t free_slot(uint32_t c) const {
        size_t i = home(c);
        while (slots_[i].index >= 0) i = (i + 1) % kSlots;
        return i;
    }

    std::array<Slot, kSlots> slots_{};
    std::array<png_color, kMaxColours> palette_{};
    size_t count_ = 0;
};

// One row as the file stores it: palette indices packed at `depth` bits,
// leftmost in the highest bits, or three bytes of red, green and blue.
void pack_row(const uint32_t* in, int width, const ColourIndex* colours, int depth, png_byte* out) {
    if (!colours) {
        for (int x = 0; x < width; ++x) {
            out[x * 3] = static_cast<png_byte>(in[x] >> 16);
            out[x * 3 + 1] = static_cast<png_byte>(in[x] >> 8);
            out[x * 3 + 2] = static_cast<png_byte>(in[x]);
        }
        return;
    }
    const int per_byte = 8 / depth;
    for (int x = 0; x < width; x += per_byte) {
        unsigned byte = 0;
        for (int k = 0; k < per_byte; ++k) {
            byte <<= depth;
            if (x + k < width) byte |= colours->index_of(in[x + k]);
        }
        *out++ = static_cast<png_byte>(byte);
    }
}

// libpng reports errors by longjmp; nothing with a destructor may live
// between the setjmp and the calls that can jump, so the buffers are made first.
bool encode(const PngLibrary& lib, std::FILE* file, const DisplayPicture& picture, const ColourIndex* colours,
            png_byte* row) {
    png_structp png = lib.create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = lib.create_info_struct(png);
    if (!info) {
        lib.destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(*lib.set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf)))) {
        lib.destroy_write_struct(&png, &info);
        return false;
    }
    lib.init_io(png, file);
    // A screen is rows of flat colour: the fastest compression without row
    // filters packs it about as small as the default does in a tenth of the
    // time (a screen of 100 000 lines: 10 ms instead of 100 ms).
    lib.set_compression_level(png, 1);
    lib.set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    const int depth = colours ? colours->depth() : 8;
    lib.set_ihdr(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), depth,
                 colours ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colours) lib.set_plte(png, info, colours->palette(), static_cast<int>(colours->count()));
    lib.write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        pack_row(picture.pixels.data() + static_cast<size_t>(y) * picture.width, picture.width, colours, depth, row);
        lib.write_row(png, row);
    }
    lib.write_end(png, nullptr);
    lib.destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_picture_png(const DisplayPicture& picture, const std::string& path, std::string& problem, bool create_new) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) {
        problem = "no picture to write to " + path;
        return false;
    }
    std::string why;
    const PngLibrary* lib = png_library(why);
    if (!lib) {
        problem = "cannot write " + path + ": " + why;
        errno = ELIBACC;
        return false;
    }
    ColourIndex colours;
    const bool paletted = colours.collect(picture.pixels);
    std::vector<png_byte> row(static_cast<size_t>(picture.width) * 3);

    // "x": created here, never opened through a name that exists (O_EXCL).
    std::FILE* file = std::fopen(path.c_str(), create_new ? "wbx" : "wb");
    if (!file) {
        const int error = errno;
        problem = "cannot write " + path + ": " + std::strerror(error);
        errno = error;
        return false;
    }
    bool ok = encode(*lib, file, picture, paletted ? &colours : nullptr, row.data());
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        problem = "cannot write " + path + ": the PNG could not be completed";
        // A file made here is not left behind half written.
        if (create_new) std::remove(path.c_str());
    }
    return ok;
}

}  // namespace vex::platform
