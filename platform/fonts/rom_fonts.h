// The code page 437 bitmap fonts of the display adapter's ROM: 256 glyphs of
// 8 pixels' width, one byte a row (bit 7 the leftmost pixel), glyph after
// glyph. Generated at build time from the console-data fonts.
#pragma once
#include <cstdint>

namespace vex::platform::fonts {

extern const uint8_t kRom8x8[256 * 8];
extern const uint8_t kRom8x14[256 * 14];
extern const uint8_t kRom8x16[256 * 16];

// The ROM font whose cells are `height` rows high: 8, 14 or 16 (anything
// else gets the nearest smaller one, at least the 8x8 font).
inline const uint8_t* rom_font(int height) {
    if (height >= 16) return kRom8x16;
    if (height >= 14) return kRom8x14;
    return kRom8x8;
}

// Row `row` of glyph `code` in the font of that height.
inline uint8_t rom_glyph_row(int height, uint8_t code, int row) {
    int h = height >= 16 ? 16 : height >= 14 ? 14 : 8;
    return rom_font(h)[code * h + row];
}

}  // namespace vex::platform::fonts
