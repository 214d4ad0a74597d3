#include "runtime/console/character_writer.h"

#include "runtime/core/runtime.h"

namespace vex::console {
namespace {

// Scrolls the text area up one line; text mode fills with the attribute,
// the cell modes with 0.
void scroll_area(Runtime& rt, uint16_t attr) {
    const ConsoleState& cs = rt.console;
    const uint8_t fill = cs.display.screen_mode == kTextMode ? static_cast<uint8_t>(attr) : 0;
    rt.machine.screen.scroll_up(1, fill, cs.area_top - 1, cs.area_left - 1, cs.area_bottom - 1, cs.area_right - 1);
}

}  // namespace

uint16_t character_writer(Runtime& rt, uint16_t attr, uint8_t ch, uint16_t wrap) {
    platform::TextScreen& screen = rt.machine.screen;
    const ConsoleState& cs = rt.console;
    const int left = cs.area_left - 1, top = cs.area_top - 1, right = cs.area_right - 1, bottom = cs.area_bottom - 1;
    const bool newline = ch == 13 || ch == 10;

    if (wrap == kWrapScrollPending) {
        scroll_area(rt, attr);
        screen.set_cursor(bottom, left);
        if (newline) {
            rt.machine.mirror.newline();
            return kWrapNone;
        }
    } else if (wrap != kWrapNone && newline) {
        rt.machine.mirror.newline();
        return kWrapNone;
    }

    const int r = screen.cursor_row(), k = screen.cursor_column();
    switch (ch) {
    case 7:
        rt.machine.bell.ring();
        return kWrapNone;
    case 13:
    case 10:
        rt.machine.mirror.newline();
        if (r + 1 == cs.area_bottom) {
            scroll_area(rt, attr);
            screen.set_cursor(bottom, left);
        } else {
            screen.set_cursor(r + 1, left);
        }
        return kWrapNone;
    case 11:
        screen.set_cursor(top, left);
        return kWrapNone;
    case 12:
        screen.scroll_up(0, static_cast<uint8_t>(attr), top, left, bottom, right);
        screen.set_cursor(top, left);
        return kWrapNone;
    case 29:
        if (k > left) {
            screen.set_cursor(r, k - 1);
            rt.machine.mirror.cursor_left();
        }
        return kWrapNone;
    case 30:
        if (r > top) screen.set_cursor(r - 1, k);
        return kWrapNone;
    case 31:
        if (r < bottom) screen.set_cursor(r + 1, k);
        return kWrapNone;
    case 28:
        ch = ' ';
        break;
    default:
        break;
    }
    screen.write_char_attr(ch, static_cast<uint8_t>(attr), 1);
    rt.machine.mirror.glyph(ch);
    const int row = screen.cursor_row(), column = screen.cursor_column();
    if (column == right && row == bottom) return kWrapScrollPending;
    if (column + 1 != cs.area_right) {
        screen.set_cursor(row, column + 1);
        return kWrapNone;
    }
    screen.set_cursor(row + 1, left);
    return kWrapWrapped;
}

void put_char(Runtime& rt, uint8_t ch) {
    ConsoleState& cs = rt.console;
    cs.wrap = character_writer(rt, cs.display.text_attribute, ch, cs.wrap);
}

void hide_pointer(Runtime& rt) {
    if (rt.console.mouse_present == 1) rt.machine.mouse.hide();
}

void show_pointer(Runtime& rt) {
    if (rt.console.mouse_present == 1) rt.machine.mouse.show();
}

}  // namespace vex::console
