// Helpers the graphics statements share: the text style of the pixel-mode
// fonts, the palette table, and the drawing origin.
#pragma once
#include <cstdint>

#include "runtime/core/runtime.h"

namespace vex::graphics {

// Library font numbers the runtime picks by itself.
constexpr int kTriplexFont = 1;
constexpr int kSmallFont = 2;

// Scales the current font so that "m" is `width` pixels wide and "A"
// `height` pixels high (the unscaled sizes measured first).
void scale_font(platform::graphics::GraphicsLibrary& g, int width, int height);

// Makes font entry k (a defined one) the current font and its sizes the
// cell size; an undefined entry changes nothing.
void select_font(Runtime& rt, int k);

// Palette table entry n (0..255) = colour 0xBBGGRR, stored blue first.
void set_palette_entry(Runtime& rt, int n, uint32_t colour);

// Ends the program as the graphics library does when a pixel is read or
// drawn before a graphics mode set it up; returns when one is active.
void require_graphics_library(Runtime& rt);

// What a drawing coordinate is relative to: the window's pixel origin, and
// below the menu bar.
inline int origin_x(const Runtime& rt) { return rt.console.origins.window_x; }
inline int origin_y(const Runtime& rt) { return rt.console.origins.menu_height + rt.console.origins.window_y; }

}  // namespace vex::graphics
