/*
 * Moves and reads the text cursor and the mouse in positions relative to the current window and
 * menu bar. Locate adds those offsets before it drives the screen, and the position functions
 * subtract them again. The mouse functions depend on mouse_present, which a successful mouse_reset
 * sets; while it is not 1 they report -1 or 0 without asking the driver.
 */
#include "runtime/console/cursor_mouse.h"

#include "runtime/console/character_writer.h"
#include "runtime/console/console_statements.h"
#include "runtime/core/operands.h"

namespace vex::console {

void set_normal_cursor_shape(Runtime& rt) { rt.machine.screen.set_cursor_shape(6, 7); }

void set_cursor_visibility(Runtime& rt, int16_t v) {
    if (v != 0) {
        rt.console.cursor_visible = 1;
        set_normal_cursor_shape(rt);
    } else {
        rt.console.cursor_visible = 0;
        // A start line with bit 5 set (32) turns the cursor off in the BIOS cursor service.
        rt.machine.screen.set_cursor_shape(32, 0);
    }
}

void text_screen_clear(Runtime& rt) {
    platform::TextScreen& screen = rt.machine.screen;
    // A count of 0 blanks the area instead of scrolling it. Starting at menu_lines keeps the menu
    // bar's rows.
    screen.scroll_up(0, static_cast<uint8_t>(rt.console.display.text_attribute), rt.console.origins.menu_lines, 0, 25, 80);
    screen.set_cursor(0, 0);
}

void stmt_locate(Runtime& rt) {
    ConsoleState& cs = rt.console;
    const bool pixel = cs.display.screen_mode >= kPixelMode;
    // The three arguments are read before any test returns, so a locate outside the area still
    // evaluates them.
    int32_t r = arg_integer(rt);
    // Row 5 with one menu line and a window row offset of 3 becomes 9, which is hardware row 8.
    r += pixel ? cs.origins.menu_height + cs.origins.window_y : cs.origins.menu_lines + cs.origins.window_row;
    int32_t k = arg_integer(rt);
    k += pixel ? cs.origins.window_x : cs.origins.window_column;
    const int16_t v = arg_integer(rt);
    const auto r16 = static_cast<int16_t>(r), k16 = static_cast<int16_t>(k);
    if (pixel) {
        // Cell sizes are tested first because the next line divides by them.
        if (r16 < 0 || k16 < 0 || cs.display.cell_height <= 0 || cs.display.cell_width <= 0) return;
        if (r16 / cs.display.cell_height > cs.area_bottom || k16 / cs.display.cell_width > cs.area_right) return;
    } else if (r16 < 0 || r16 > cs.area_bottom || k16 < 0 || k16 > cs.area_right) {
        return;
    }
    cs.cursor_row = r16;
    cs.cursor_column = k16;
    set_cursor_visibility(rt, v);
    if (pixel) rt.machine.graphics.move_to(k16, r16);
    else rt.machine.screen.set_cursor(r16 - 1, k16 - 1);
    // A scroll still pending would otherwise run at the next byte and pull the cursor to the
    // bottom left.
    cs.wrap = kWrapNone;
}

double fn_cursor_row(Runtime& rt, StrBuf*) {
    const ConsoleState& cs = rt.console;
    return static_cast<int16_t>(rt.machine.screen.cursor_row() + 1 - cs.origins.menu_lines - cs.origins.window_row);
}

double fn_cursor_column(Runtime& rt, StrBuf*) {
    fetch_and_discard(rt, read_operand(rt));  // the argument is evaluated, not used
    return static_cast<int16_t>(rt.machine.screen.cursor_column() + 1 - rt.console.origins.window_column);
}

bool mouse_reset(Runtime& rt) {
    platform::MouseDriver& mouse = rt.machine.mouse;
    bool present = false;
    if (mouse.installed) {
        const auto result = mouse.reset();
        rt.console.mouse_buttons = result.buttons & 0xFF;
        if ((result.status & 0xFF) != 0) {
            present = true;
            rt.console.mouse_present = 1;
            if (rt.console.display.screen_mode == kTextMode) mouse.set_text_pointer(0xFFFF, 0xFF00);
            mouse.show();
        }
    }
    set_normal_cursor_shape(rt);
    return present;
}

double fn_mouse_reset(Runtime& rt, StrBuf*) { return mouse_reset(rt) ? -1 : 0; }

double fn_mouse_x(Runtime& rt, StrBuf*) {
    if (rt.console.mouse_present != 1) return -1;
    const int x = rt.machine.mouse.state().x;
    const Origins& o = rt.console.origins;
    if (rt.console.display.screen_mode != kTextMode) return static_cast<int16_t>(x - o.window_x);
    // The driver counts 8 units to a text cell: x = 80 with no window offset gives column 11.
    return static_cast<int16_t>(x / 8 - o.window_column + 1);
}

double fn_mouse_y(Runtime& rt, StrBuf*) {
    if (rt.console.mouse_present != 1) return -1;
    const int y = rt.machine.mouse.state().y;
    const Origins& o = rt.console.origins;
    if (rt.console.display.screen_mode != kTextMode) return static_cast<int16_t>(y - o.menu_height - o.window_y);
    return static_cast<int16_t>(y / 8 - o.menu_lines - o.window_row + 1);
}

double fn_mouse_button(Runtime& rt, StrBuf*) {
    if (rt.console.mouse_present != 1) return 0;
    return rt.machine.mouse.state().buttons;
}

void console_shutdown(Runtime& rt) {
    // The driver counts hides, so after two of them one stray show does not bring the pointer
    // back.
    hide_pointer(rt);
    hide_pointer(rt);
    set_normal_cursor_shape(rt);
    rt.machine.printer.close();
    rt.machine.mirror.flush();
}

}  // namespace vex::console
