// The bitmap header and palette functions: the information header and the
// colour table of a BMP file, copied into a long array.
#pragma once
#include <array>
#include <cstdint>
#include <cstddef>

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

// The bytes the functions read from the start of a file: the 14-byte file
// header, the 40-byte information header and up to 1024 bytes of colour table.
constexpr size_t kBitmapBytesRead = 14 + 40 + 1024;

// Takes apart the first bytes of a file; bytes past the end of a short file
// read as zero.
BitmapInfo parse_bitmap_info(const uint8_t* bytes, size_t n);

// Number of palette entries the palette function stores.
int palette_entry_count(int32_t planes, int32_t bits_per_pixel);

double fn_bitmap_header(Runtime& rt, StrBuf* out);   // 41
double fn_bitmap_palette(Runtime& rt, StrBuf* out);  // 42

}  // namespace vex::functions
