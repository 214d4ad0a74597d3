// The screen-mode statement: text mode, the cell modes 2, 8, 9 and 12, and
// pixel mode 1000 in the detected adapter's best mode.
#include <string>

#include "runtime/console/colours.h"
#include "runtime/console/cursor_mouse.h"
#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/graphics/graphics_statements.h"
#include "runtime/graphics/graphics_text.h"
#include "runtime/windows/windows_statements.h"

namespace vex::graphics {
namespace {

namespace lib = platform::graphics;

constexpr uint16_t kErrModeNotAvailable = 1023;

struct ModeRow {
    int driver, mode;
    int32_t max_palette;
    float aspect;
};

constexpr float kAspect200 = 0.41667f, kAspect350 = 0.72917f, kAspect480 = 1.0f;
constexpr int32_t kPalette12 = 33554431;

// The first row of the mode table that matches the request and the adapter
// detection found; false when none does.
bool choose_mode(int16_t m, int detected_driver, int detected_mode, ModeRow& row) {
    const bool ega = detected_driver == lib::kDriverEga, vga = detected_driver == lib::kDriverVga;
    switch (m) {
    case 2:
        if (detected_driver < 0) return false;
        row = {lib::kDriverCga, lib::kCgaHi, 15, kAspect200};
        return true;
    case 8:
        if (detected_mode < 0 || !(ega || vga)) return false;
        row = {detected_driver, ega ? lib::kEgaLo : lib::kVgaLo, 15, kAspect200};
        return true;
    case 9:
        if (detected_mode < 1 || !(ega || vga)) return false;
        row = {detected_driver, ega ? lib::kEgaHi : lib::kVgaMed, 63, kAspect350};
        return true;
    case 12:
        if (detected_mode < 1 || !vga) return false;
        row = {lib::kDriverVga, lib::kVgaHi, kPalette12, kAspect480};
        return true;
    case console::kPixelMode:
        if (detected_driver != lib::kDriverCga && !ega && !vga) return false;
        row = {detected_driver, detected_mode, 0, 0};
        return true;
    default:
        return false;
    }
}

// The mouse driver's range follows the screen: pixels in graphics, the
// 640x200 virtual screen in text mode.
void reset_mouse_for_mode(Runtime& rt) {
    const console::DisplayState& d = rt.console.display;
    if (d.screen_mode == console::kTextMode) rt.machine.mouse.set_range(639, 199);
    else rt.machine.mouse.set_range(d.screen_width - 1, d.screen_height - 1);
    if (rt.console.mouse_present == 1) console::mouse_reset(rt);
}

void leave_graphics(Runtime& rt) {
    console::ConsoleState& cs = rt.console;
    console::DisplayState& d = cs.display;
    rt.machine.graphics.close();
    rt.machine.screen.set_canvas(nullptr, 0);
    d.screen_mode = console::kTextMode;
    reset_mouse_for_mode(rt);
    d.max_colour = 15;
    d.max_palette = 31;
    cs.area_left = 1;
    cs.area_top = static_cast<int16_t>(cs.origins.menu_lines + 1);
    cs.area_right = 80;
    cs.area_bottom = 25;
    rt.header.screen_left = 1;
    rt.header.screen_top = 1;
    rt.header.screen_right = 80;
    rt.header.screen_bottom = 25;
    d.screen_width = 640;
    d.screen_height = 200;
    d.cell_width = 8;
    d.cell_height = 8;
    cs.cursor_column = 1;
    cs.cursor_row = 1;
    cs.wrap = console::kWrapNone;
}

}  // namespace

void stmt_screen(Runtime& rt) {
    const int16_t m = arg_integer(rt);
    arg_integer(rt);
    arg_integer(rt);
    arg_integer(rt);
    enter_screen_mode(rt, m);
}

void enter_screen_mode(Runtime& rt, int16_t m) {
    console::ConsoleState& cs = rt.console;
    console::DisplayState& d = cs.display;
    lib::GraphicsLibrary& g = rt.machine.graphics;

    int driver = 0, detected = 0;
    g.detect(driver, detected);
    if (m == console::kPixelMode) {
        switch (driver) {
        case lib::kDriverCga: d.mode_class = 8, d.default_aspect = kAspect200, d.max_palette = 15; break;
        case lib::kDriverEga: d.mode_class = 9, d.default_aspect = kAspect350, d.max_palette = 63; break;
        case lib::kDriverVga: d.mode_class = 12, d.default_aspect = kAspect480, d.max_palette = kPalette12; break;
        default: runtime_error(rt, kErrModeNotAvailable, "pixel mode needs a graphics adapter (see --adapter)");
        }
        d.max_colour = 15;
    }
    if (m == console::kTextMode) {
        if (d.screen_mode != console::kTextMode) leave_graphics(rt);
        else windows::draw_menu_bar(rt);
        return;
    }
    ModeRow row{};
    if (!choose_mode(m, driver, detected, row)) {
        runtime_error(rt, kErrModeNotAvailable,
                      "screen mode " + std::to_string(m) + " is not available on this adapter (see --adapter)");
    }
    // A front end that shows text only (the terminal) hands the run to one
    // that shows graphics (a window) when it can; otherwise the mode is refused.
    if (!rt.machine.prepare_graphics_display()) {
        runtime_error(rt, kErrModeNotAvailable,
                      "screen mode " + std::to_string(m) +
                          " needs a display: the terminal shows text mode only, and no window can open");
    }
    if (m != console::kPixelMode) {
        d.max_colour = 15;
        d.max_palette = row.max_palette;
        d.default_aspect = row.aspect;
    }

    // The library's result is not examined: a failed start leaves the sizes it reports.
    g.init(row.driver, row.mode);
    const bool vga_registers = m == 12 || (m == console::kPixelMode && d.mode_class == 12);
    if (vga_registers) {
        // Colour number n shows VGA colour register n, which the palette statement programs.
        for (int n = 0; n < 16; ++n) g.set_palette(n, n);
    }
    d.cell_width = static_cast<int16_t>(g.text_width("m"));
    d.screen_width = static_cast<int16_t>(g.max_x() + 1);
    d.screen_height = static_cast<int16_t>(g.max_y() + 1);
    d.cell_height = d.screen_height < 340 ? 8 : d.screen_height < 470 ? 14 : 16;
    if (cs.origins.menu_lines > 0) {
        cs.origins.menu_lines = 1;
        cs.origins.menu_height = d.cell_height;
    }
    cs.wrap = console::kWrapNone;
    if (m != console::kPixelMode) {
        cs.cursor_column = 1;
        cs.cursor_row = 1;
        cs.area_left = 1;
        cs.area_top = static_cast<int16_t>(cs.origins.menu_lines + 1);
        cs.area_right = static_cast<int16_t>((d.screen_width + 1) / d.cell_width);
        cs.area_bottom = static_cast<int16_t>((d.screen_height + 1) / d.cell_height);
        rt.header.screen_left = static_cast<uint16_t>(cs.area_left);
        rt.header.screen_top = static_cast<uint16_t>(cs.area_top);
        rt.header.screen_right = static_cast<uint16_t>(cs.area_right);
        rt.header.screen_bottom = static_cast<uint16_t>(cs.area_bottom);
        // The BIOS draws the text cells of these modes into the graphics screen.
        g.set_cell_height(d.cell_height);
        rt.machine.screen.set_canvas(&g, cs.area_bottom);
        rt.machine.screen.set_cursor(0, 0);
    } else {
        // The small and triplex fonts are built into the library: nothing to register.
        rt.machine.screen.set_canvas(nullptr, 0);
        cs.cursor_column = 0;
        cs.cursor_row = cs.origins.menu_height;
        cs.area_left = 0;
        cs.area_top = cs.origins.menu_height;
        cs.area_right = d.screen_width;
        cs.area_bottom = d.screen_height;
        rt.header.screen_left = 0;
        rt.header.screen_top = 0;
        rt.header.screen_right = static_cast<uint16_t>(d.screen_width);
        rt.header.screen_bottom = static_cast<uint16_t>(d.screen_height);
    }

    // The default text style: the small font scaled so that "m" is 8 pixels
    // wide and "A" one cell high.
    g.set_text_style(kSmallFont, lib::kHorizontalDir, lib::kUserCharSize);
    g.set_text_justify(lib::kLeftText, lib::kVCentreText);
    scale_font(g, 8, d.cell_height);
    d.fonts[0] = console::FontEntry{d.cell_height, 8, 0, 1, {}};
    d.control_cell_width = 8;
    d.control_cell_height = d.cell_height;

    d.screen_mode = m;
    if (rt.palette_table.size() >= 16 * 4) {
        for (int n = 0; n < 16; ++n) set_palette_entry(rt, n, console::default_colour(m, n));
    }
    windows::draw_menu_bar(rt);
    if (m == console::kPixelMode) g.move_to(cs.cursor_column, cs.cursor_row);
    reset_mouse_for_mode(rt);
}

int16_t colour_class(const Runtime& rt) {
    const console::DisplayState& d = rt.console.display;
    return d.screen_mode == console::kPixelMode ? d.mode_class : d.screen_mode;
}

}  // namespace vex::graphics
