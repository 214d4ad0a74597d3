// How the display adapter turns colour numbers and register values into
// light: the 16 colours of the text screen, the 64 values an EGA palette
// register can hold, and the 6-bit components of a VGA colour register.
// Every result is 0x00RRGGBB.
#pragma once
#include <cstdint>

namespace vex::platform {

// An EGA palette value: bits 0-2 are blue, green and red at two thirds of
// full light, bits 3-5 the same at one third.
constexpr uint32_t ega_value_rgb(uint8_t v) {
    auto level = [v](int strong_bit, int weak_bit) {
        return static_cast<uint32_t>(((v >> strong_bit) & 1) * 0xAA + ((v >> weak_bit) & 1) * 0x55);
    };
    return level(2, 5) << 16 | level(1, 4) << 8 | level(0, 3);
}

// The EGA palette value that the adapter's default palette puts in register
// n (0-15): the CGA colours, with brown's green at one third.
constexpr uint8_t ega_default_value(int n) {
    constexpr uint8_t kDefaults[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    return kDefaults[n & 15];
}

// The 16 colours of the text screen (the default palette's).
constexpr uint32_t text_colour_rgb(int n) { return ega_value_rgb(ega_default_value(n)); }

// A 6-bit colour component (0-63) at 8 bits: round(v * 255 / 63).
constexpr uint32_t vga_component_8bit(uint8_t v) { return (static_cast<uint32_t>(v & 63) * 255 + 31) / 63; }

constexpr uint32_t vga_register_rgb(uint8_t r, uint8_t g, uint8_t b) {
    return vga_component_8bit(r) << 16 | vga_component_8bit(g) << 8 | vga_component_8bit(b);
}

}  // namespace vex::platform
