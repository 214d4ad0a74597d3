// The display statements every screen mode has: colours, palette and clear
// screen. In graphics they also set the library's drawing colours.
#include "runtime/console/character_writer.h"
#include "runtime/console/colours.h"
#include "runtime/console/console_statements.h"
#include "runtime/console/cursor_mouse.h"
#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/graphics/graphics_statements.h"
#include "runtime/graphics/graphics_text.h"
#include "runtime/windows/windows_statements.h"

namespace vex::console {
namespace {

// Carries out the colour, palette and clear-screen statements. Both colour statements meet in
// set_colours, which rebuilds the text attribute and in graphics also sets the library's drawing
// and fill colours by colour class. The palette statement updates the runtime's own palette table,
// and for some classes the library's palette as well. Clearing also removes the controls.
constexpr uint16_t kErrColourInMode2 = 237;
constexpr uint16_t kErrColourAboveMaximum = 1029;

void set_colours(Runtime& rt, int16_t f, int16_t b, bool with_background) {
    DisplayState& d = rt.console.display;
    int16_t nf = f, nb = b;
    // nf and nb are copies because the call reduces them in place; text mode keeps the reduced
    // values. f = 20, b = 9 gives attribute 148, foreground 4 and background 1.
    d.text_attribute = attribute_from_colours(d.screen_mode, nf, nb);
    d.foreground = nf;
    d.background = nb;
    if (d.screen_mode == kTextMode) return;
    platform::graphics::GraphicsLibrary& g = rt.machine.graphics;
    switch (graphics::colour_class(rt)) {
    case 8:
    case 9:
        d.foreground = f;
        // Tested before the library calls, so a colour above the maximum does not become the
        // drawing colour.
        if (int32_t{f} > d.max_colour) runtime_error(rt, kErrColourAboveMaximum);
        d.background = b;
        if (with_background) g.set_bk_color(b);
        g.set_color(f);
        g.set_fill_style(platform::graphics::kSolidFill, f);
        return;
    case 12:
        d.foreground = f;
        g.set_color(f);
        g.set_fill_style(platform::graphics::kSolidFill, f);
        return;
    default:
        runtime_error(rt, kErrColourInMode2);
    }
}

}  // namespace

void stmt_color(Runtime& rt) {
    const int16_t f = real_to_int16(arg_real(rt));
    // The stored background is passed back in so that the attribute keeps it; false leaves the
    // library's background colour alone.
    set_colours(rt, f, static_cast<int16_t>(rt.console.display.background & 0xFFFF), false);
}

void stmt_color2(Runtime& rt) {
    const int16_t f = real_to_int16(arg_real(rt));
    const int16_t b = arg_integer(rt);
    set_colours(rt, f, b, true);
}

void stmt_palette(Runtime& rt) {
    const int16_t n = arg_integer(rt);
    // Read as 32 bits because a 0xBBGGRR value does not fit in 16.
    const int32_t v = real_to_int32(arg_real(rt));
    // Numbers outside the table's 256 entries change nothing.
    if (n < 0 || n > 255) return;
    const int16_t mode = rt.console.display.screen_mode;
    switch (graphics::colour_class(rt)) {
    case 8:
    case 9:
        rt.machine.graphics.set_palette(n, v & 0xFFFF);
        graphics::set_palette_entry(rt, n, default_colour(mode, n));
        return;
    case 12: {
        const auto u = static_cast<uint32_t>(v);
        const uint32_t blue = (u >> 16) & 0xFF, green = (u >> 8) & 0xFF, red = u & 0xFF;
        graphics::set_palette_entry(rt, n, blue << 16 | green << 8 | red);
        // The library receives components of 0 to 63, the table 0 to 255: v = 0x0080FF gives red
        // 63, green 32 and blue 0.
        rt.machine.graphics.set_rgb_palette(n, static_cast<int>(red / 4), static_cast<int>(green / 4),
                                            static_cast<int>(blue / 4));
        return;
    }
    default:
        graphics::set_palette_entry(rt, n, default_colour(mode, n));
        return;
    }
}

void stmt_cls(Runtime& rt) {
    hide_pointer(rt);
    if (rt.console.display.screen_mode == kTextMode) {
        text_screen_clear(rt);
    } else {
        // This wipes the menu bar too, hence the redraw below; text mode clears from under the
        // bar.
        rt.machine.graphics.clear_device();
        // The cells the BIOS keeps for the cell modes are cleared with the pixels.
        if (rt.console.display.screen_mode != kPixelMode) {
            rt.machine.screen.set_canvas(&rt.machine.graphics, rt.machine.screen.rows());
        }
        windows::draw_menu_bar(rt);
    }
    show_pointer(rt);
    windows::remove_all_controls(rt);
}

}  // namespace vex::console
