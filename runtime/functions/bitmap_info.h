// The bitmap header and palette functions: the information header and the
// colour table of a BMP file, copied into a long array.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>

namespace vex {
struct Runtime;
struct StrBuf;
}

namespace vex::functions {

constexpr uint16_t kErrBitmapOpen = 1038;
constexpr uint16_t kErrBitmapSignature = 1039;

// The eleven fields of the information header, in file order; planes and
// bits per pixel are 16-bit fields, sign-extended.
using BitmapHeaderFields = std::array<int32_t, 11>;
enum BitmapField { kHeaderSize, kWidth, kHeight, kPlanes, kBitsPerPixel, kCompression, kImageSize,
                   kXResolution, kYResolution, kColoursUsed, kImportantColours };

struct BitmapInfo {
    bool signature_ok = false;
    BitmapHeaderFields header{};
    int palette_entries = 0;                 // 2, 16, 256 or 1, from planes and bits per pixel
    std::array<int32_t, 256> palette{};      // 0xBBGGRR per entry
};

// Reads what the functions use from an open BMP file: the 14-byte file
// header, the 40-byte information header and up to 1024 bytes of colour
// table. Bytes past the end of a short file read as zero.
BitmapInfo read_bitmap_info(std::FILE* f);

// Number of palette entries the palette function stores.
int palette_entry_count(int32_t planes, int32_t bits_per_pixel);

double fn_bitmap_header(Runtime& rt, StrBuf* out);   // 41
double fn_bitmap_palette(Runtime& rt, StrBuf* out);  // 42

}  // namespace vex::functions
