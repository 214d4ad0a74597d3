/*
 * Works out colour values from the arguments alone, with no state kept. The screen mode selects a
 * fixed table or a bit-by-bit palette rule for default colours, and sets the background range when
 * an attribute is built.
 */
#include "runtime/console/colours.h"

#include <array>
#include <cstddef>

namespace vex::console {

uint32_t default_colour(int mode, int32_t n) {
    static constexpr std::array<uint32_t, 16> kStandard = {
        0x000000, 0xC00000, 0x00C000, 0xC0C000, 0x0000C0, 0xC000C0, 0x00C0C0, 0xC0C0C0,
        0x606060, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    if (mode == 0 || mode == 2 || mode == 8 || mode == 12 || mode == 1000) {
        return (n >= 0 && n < 16) ? kStandard[static_cast<std::size_t>(n)] : 0;
    }
    if (mode != 9) return 0;
    // EGA palette value: the low four bits pick the components and their level.
    const int low = n & 15;
    uint32_t blue = 0, green = 0, red = 0;
    if (low == 8) {
        blue = green = red = 0x60;
    } else {
        const uint32_t level = low < 8 ? 0x80 : 0xC0;
        if (low & 1) blue = level;
        if (low & 2) green = level;
        if (low & 4) red = level;
    }
    // n = 20 has low bits 4, so red starts at 0x80 and gains 0x28: the result is 0x0000A8.
    // Components at 0 stay 0.
    const uint32_t raise = n < 16 ? 0 : n < 32 ? 0x28 : n < 48 ? 0x10 : 0x3F;
    const auto up = [raise](uint32_t c) { return c ? (c + raise) & 0xFF : 0; };
    return up(blue) << 16 | up(green) << 8 | up(red);
}

uint16_t attribute_from_colours(int screen_mode, int16_t& f, int16_t& b) {
    // Outside pixel mode a background above 7 is brought down to 0 to 7, which leaves bit 7 of the
    // attribute to blink: f = 25, b = 9 gives 128 + 16 + 8 + 1 = 153.
    const int16_t n = screen_mode >= 1000 ? 16 : 8;
    while (b > n - 1) b = static_cast<int16_t>(b - n);
    while (f > 31) f = static_cast<int16_t>(f - 8);
    int blink = 0, bright = 0;
    if (f > 15) {
        blink = 1;
        f = static_cast<int16_t>(f - 16);
    }
    if (f > 7) {
        bright = 1;
        f = static_cast<int16_t>(f - 8);
    }
    return static_cast<uint16_t>(blink * 128 + b * 16 + bright * 8 + f);
}

}  // namespace vex::console
