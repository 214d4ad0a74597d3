/*
 * Keeps a model of the terminal (cells, last attribute, cursor) and sends only what moves that
 * model to the wanted screen. paint merges the pointer into each cell before comparing it with
 * shown_, so a moving pointer repaints the cell it leaves and the one it enters. The hardware
 * cursor is settled last, because writing cells drags it along.
 */
#include "host/terminal/screen_painter.h"

#include "platform/video/text_mirror.h"

namespace vex::host {
namespace {

// PC colour numbers (blue = 1, red = 4) in the ANSI order (red = 1, blue = 4).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Expects n >= 0. Digits are stored lowest first and then emitted backwards: 107 is stored as 7,
// 0, 1. The do-while makes 0 print one digit.
void append_number(std::string& out, int n) {
    char buf[12];
    int len = 0;
    do {
        buf[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (len > 0) out.push_back(buf[--len]);
}

// Works on a copy, leaving the program's screen untouched. With masks 0x77FF and 0x7700, a grey
// 'A' (0x0741) becomes 0x7041, the same letter in reverse video.
platform::Cell shown_cell(const platform::TextScreen& screen, const PointerOverlay& pointer, int row, int column) {
    platform::Cell c = screen.cell(row, column);
    if (pointer.visible && pointer.row == row && pointer.column == column) {
        const uint16_t word = static_cast<uint16_t>(((c.attr << 8 | c.ch) & pointer.screen_mask) ^ pointer.cursor_mask);
        c.ch = static_cast<uint8_t>(word & 0xFF);
        c.attr = static_cast<uint8_t>(word >> 8);
    }
    return c;
}

}  // namespace

// The leading 0 resets everything, so blink from an earlier attribute cannot linger. Attribute
// 0x9E has foreground 14 (93) and background 1 (44): blink mode gives 0;93;44;5 and bright
// background gives 0;93;104.
std::string attribute_sgr(uint8_t attr, BlinkMode blink) {
    std::string out = "\x1b[0;";
    const int fg = attr & 0x0F;
    append_number(out, (fg >= 8 ? 90 : 30) + kAnsiOfPc[fg & 7]);
    out.push_back(';');
    const int bg = (attr >> 4) & 0x07;
    const bool bit7 = (attr & 0x80) != 0;
    if (blink == BlinkMode::BrightBackground && bit7) {
        append_number(out, 100 + kAnsiOfPc[bg]);
    } else {
        append_number(out, 40 + kAnsiOfPc[bg]);
        if (bit7) out += ";5";
    }
    out.push_back('m');
    return out;
}

int cursor_style(uint8_t start, uint8_t end) {
    if (start & 0x20) return 0;
    const int s = start & 0x1F, e = end & 0x1F;
    // Two or three scan lines at the bottom are the underline the BIOS sets by
    // default; anything taller reads as a block.
    return e >= s && e - s <= 2 ? 3 : 1;
}

// Takes 0-based cells, while the sequence counts from 1. An unknown position of -1 matches no
// cell, so it forces a move.
void ScreenPainter::move_to(int row, int column, std::string& out) {
    if (row == term_row_ && column == term_col_) return;
    out += "\x1b[";
    append_number(out, row + 1);
    out.push_back(';');
    append_number(out, column + 1);
    out.push_back('H');
    term_row_ = row;
    term_col_ = column;
}

bool ScreenPainter::paint(const platform::TextScreen& screen, const PointerOverlay& pointer, std::string& out) {
    using platform::TextScreen;
    const size_t start_size = out.size();
    bool hid_cursor = false;
    // Hides the cursor before the first changed cell, so it is not seen jumping about. hid_cursor
    // is set even if it was already hidden, since the cursor section below must then reposition
    // it.
    const auto hide_cursor_once = [&] {
        if (hid_cursor) return;
        hid_cursor = true;
        if (cursor_.visible) out += "\x1b[?25l";
        cursor_.visible = false;
    };
    if (!valid_) {
        // The terminal's cursor state is unknown too: hide it whatever it was.
        out += "\x1b[?25l\x1b[0m\x1b[2J";
        hid_cursor = true;
        // No 8-bit attribute equals -1, so the first cell sends its colours.
        attr_ = -1;
        term_row_ = term_col_ = -1;
        cursor_ = CursorState{};
    }
    for (int r = 0; r < TextScreen::kRows; ++r) {
        for (int c = 0; c < TextScreen::kColumns; ++c) {
            const platform::Cell cell = shown_cell(screen, pointer, r, c);
            platform::Cell& old = shown_[r][c];
            if (valid_ && cell.ch == old.ch && cell.attr == old.attr) continue;
            hide_cursor_once();
            move_to(r, c, out);
            if (cell.attr != attr_) {
                out += attribute_sgr(cell.attr, blink_);
                attr_ = cell.attr;
            }
            out += platform::glyph_utf8(cell.ch);
            old = cell;
            // Without autowrap the cursor stays on the last column, where some
            // terminals still hold a pending wrap: treat it as unknown there.
            term_col_ = c + 1 < TextScreen::kColumns ? c + 1 : -1;
        }
    }
    // Set only after the loop, which needs the old value to send all the cells after a clear.
    valid_ = true;

    const int style = cursor_style(screen.cursor_start(), screen.cursor_end());
    if (style != 0) {
        const bool moved = screen.cursor_row() != cursor_.row || screen.cursor_column() != cursor_.column;
        // Also true when only visibility changed: the position is not tracked while the cursor is
        // hidden.
        if (moved || hid_cursor || !cursor_.visible) {
            move_to(screen.cursor_row(), screen.cursor_column(), out);
            cursor_.row = screen.cursor_row();
            cursor_.column = screen.cursor_column();
        }
        if (style != cursor_.shape) {
            out += "\x1b[";
            append_number(out, style);
            out += " q";
            cursor_.shape = style;
        }
        if (!cursor_.visible) {
            out += "\x1b[?25h";
            cursor_.visible = true;
        }
    } else if (cursor_.visible) {
        out += "\x1b[?25l";
        cursor_.visible = false;
    }
    return out.size() != start_size;
}

}  // namespace vex::host
