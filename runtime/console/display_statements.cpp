// The display statements as they behave in text mode: screen mode, colours,
// palette and clear screen. Graphics modes come with the graphics library.
#include <string>

#include "runtime/console/character_writer.h"
#include "runtime/console/colours.h"
#include "runtime/console/console_statements.h"
#include "runtime/console/cursor_mouse.h"
#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/windows/windows_statements.h"

namespace vex::console {
namespace {

constexpr uint16_t kErrModeNotAvailable = 1023;
constexpr uint16_t kErrColourInMode2 = 237;

void set_colours(Runtime& rt, int16_t f, int16_t b) {
    DisplayState& d = rt.console.display;
    int16_t nf = f, nb = b;
    d.text_attribute = attribute_from_colours(d.screen_mode, nf, nb);
    d.foreground = nf;
    d.background = nb;
    if (d.screen_mode == 2) runtime_error(rt, kErrColourInMode2);
    // Cell and pixel modes add their drawing colours with the graphics library.
}

}  // namespace

void stmt_screen(Runtime& rt) {
    const int16_t m = arg_integer(rt);
    arg_integer(rt);
    arg_integer(rt);
    arg_integer(rt);
    if (m == kTextMode && rt.console.display.screen_mode == kTextMode) {
        windows::draw_menu_bar(rt);
        return;
    }
    runtime_error(rt, kErrModeNotAvailable,
                  "screen mode " + std::to_string(m) +
                      " is a graphics mode, which needs the window front end (--frontend=sdl); "
                      "this build of runvex runs text mode only");
}

void stmt_color(Runtime& rt) {
    const int16_t f = real_to_int16(arg_real(rt));
    set_colours(rt, f, static_cast<int16_t>(rt.console.display.background & 0xFFFF));
}

void stmt_color2(Runtime& rt) {
    const int16_t f = real_to_int16(arg_real(rt));
    const int16_t b = arg_integer(rt);
    set_colours(rt, f, b);
}

void stmt_palette(Runtime& rt) {
    const int16_t n = arg_integer(rt);
    real_to_int32(arg_real(rt));
    // Text mode: the entry goes back to its default colour. Numbers outside
    // the table's 256 entries change nothing.
    if (n < 0 || n > 255 || rt.palette_table.size() < 256u * 4) return;
    const uint32_t c = default_colour(rt.console.display.screen_mode, n);
    uint8_t* e = &rt.palette_table[static_cast<size_t>(n) * 4];
    e[0] = static_cast<uint8_t>(c >> 16);
    e[1] = static_cast<uint8_t>(c >> 8);
    e[2] = static_cast<uint8_t>(c);
    e[3] = 0;
}

void stmt_cls(Runtime& rt) {
    hide_pointer(rt);
    text_screen_clear(rt);
    show_pointer(rt);
    windows::remove_all_controls(rt);
}

}  // namespace vex::console
