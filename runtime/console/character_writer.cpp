/*
 * Puts one byte on the screen, as a drawn glyph in pixel mode or as a cell at the hardware cursor
 * in the other modes; control bytes move the cursor, scroll, clear or ring the bell instead. The
 * returned wrap state has to come back in with the next byte, which put_char does by keeping it in
 * the console state. It lets a full bottom line stay in place until more output comes, and stops a
 * newline after an automatic wrap from leaving an empty line.
 */
#include "runtime/console/character_writer.h"

#include <string_view>

#include "runtime/core/runtime.h"

namespace vex::console {
namespace {

// Scrolls the text area up one line; text mode fills with the attribute,
// the cell modes with 0.
void scroll_area(Runtime& rt, uint16_t attr) {
    const ConsoleState& cs = rt.console;
    const uint8_t fill = cs.display.screen_mode == kTextMode ? static_cast<uint8_t>(attr) : 0;
    // The text area is 1-based and the screen calls 0-based, so 80 by 25 cells become columns 0 to
    // 79 and rows 0 to 24.
    rt.machine.screen.scroll_up(1, fill, cs.area_top - 1, cs.area_left - 1, cs.area_bottom - 1, cs.area_right - 1);
}

// Pixel mode: glyphs of the current font drawn at the graphics position on
// a cell of the background colour; no wrap at the right edge.
uint16_t pixel_writer(Runtime& rt, uint8_t ch) {
    ConsoleState& cs = rt.console;
    platform::graphics::GraphicsLibrary& g = rt.machine.graphics;
    const int cw = cs.display.cell_width, chh = cs.display.cell_height;
    switch (ch) {
    case 7:
        rt.machine.bell.ring();
        return kWrapNone;
    case 11:
        cs.cursor_column = cs.area_left;
        cs.cursor_row = cs.area_top;
        g.move_to(cs.cursor_column, cs.cursor_row);
        return kWrapNone;
    case 13:
    case 10: {
        rt.machine.mirror.newline();
        int y = cs.cursor_row + chh;
        // Scrolls when the next row would not fit whole. With 16-pixel cells, area_bottom 480 and
        // the cursor at 464, y is 480 and 496 is too far: the rows move up, y returns to 464 and
        // the bar covers rows 464 to 479.
        if (y + chh > cs.area_bottom) {
            // The rows move up from the top of the screen, not of the text area.
            g.move_rows_up(chh, y - 1, cs.area_right - 1, chh);
            y -= chh;
            g.bar(0, y, cs.area_right - 1, y + chh - 1);
        }
        cs.cursor_column = 0;
        cs.cursor_row = static_cast<int16_t>(y);
        g.move_to(0, y);
        return kWrapNone;
    }
    default:
        break;
    }
    const int x = g.get_x(), y = g.get_y();
    g.set_fill_style(platform::graphics::kSolidFill, static_cast<int>(cs.display.background));
    g.bar(x, y, x + cw, y + chh);
    const char text[1] = {static_cast<char>(ch)};
    g.out_text_xy(x, y + (chh / 2 - chh / 4), std::string_view(text, 1));
    rt.machine.mirror.glyph(ch);
    // The remainder keeps the font index inside the table. Style 1 steps by the cell width, other
    // styles by the width of the drawn glyph.
    const console::FontEntry& font = cs.display.fonts[static_cast<size_t>(cs.display.current_font) % cs.display.fonts.size()];
    g.move_to(font.style == 1 ? x + cw : x + g.text_width(std::string_view(text, 1)), y);
    return kWrapNone;
}

}  // namespace

uint16_t character_writer(Runtime& rt, uint16_t attr, uint8_t ch, uint16_t wrap) {
    if (rt.console.display.screen_mode >= kPixelMode) return pixel_writer(rt, ch);
    platform::TextScreen& screen = rt.machine.screen;
    const ConsoleState& cs = rt.console;
    const int left = cs.area_left - 1, top = cs.area_top - 1, right = cs.area_right - 1, bottom = cs.area_bottom - 1;
    const bool newline = ch == 13 || ch == 10;

    // The bottom right cell was filled earlier and its scroll is still owed. A newline is used up
    // by that scroll; another byte goes on to be handled from the bottom left cell.
    if (wrap == kWrapScrollPending) {
        scroll_area(rt, attr);
        screen.set_cursor(bottom, left);
        if (newline) {
            rt.machine.mirror.newline();
            return kWrapNone;
        }
    } else if (wrap != kWrapNone && newline) {
        // The automatic wrap already moved to the next line, so the newline is recorded in the
        // mirror but does not move the cursor again.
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
        // Byte 28 goes out as a space, so it blanks the cell and wraps as a printed character
        // does.
        ch = ' ';
        break;
    default:
        break;
    }
    screen.write_char_attr(ch, static_cast<uint8_t>(attr), 1);
    rt.machine.mirror.glyph(ch);
    const int row = screen.cursor_row(), column = screen.cursor_column();
    // The cursor stays on the last cell; scrolling now would lose the top line even if nothing
    // followed.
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
