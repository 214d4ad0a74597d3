/*
 * Puts text-mode output on the screen in two ways. Strings and frames are broken into single
 * cells, each of which moves the hardware cursor and goes through the character writer with the
 * mirror paused. The block copies access the screen's cells directly and leave the cursor alone.
 * Drawing uses 0-based coordinates and is clipped to the screen; block copies use 1-based ones and
 * refuse a rectangle that crosses the edge.
 */
#include "runtime/windows/text_cells.h"

#include <algorithm>

#include "runtime/console/character_writer.h"
#include "runtime/core/runtime.h"

namespace vex::windows {

using platform::TextScreen;

// The earlier state is kept so that pauses can nest: write_cell's own pause inside run_menu's must
// not switch the mirror on again when it ends.
MirrorPause::MirrorPause(Runtime& rt) : rt_(rt), was_paused_(rt.machine.mirror.paused()) {
    rt_.machine.mirror.set_paused(true);
}

MirrorPause::~MirrorPause() { rt_.machine.mirror.set_paused(was_paused_); }

void write_cell(Runtime& rt, int row, int column, uint8_t ch, uint16_t attr) {
    if (row < 0 || row >= rt.machine.screen.rows() || column < 0 || column >= TextScreen::kColumns) return;
    MirrorPause pause(rt);
    rt.machine.screen.set_cursor(row, column);
    console::character_writer(rt, attr, ch, console::kWrapNone);
}

void write_cells(Runtime& rt, int row, int column, std::string_view text, uint16_t attr) {
    // Only the cells on the screen are written, so a text that runs far off
    // it (a control as wide as 32 767 cells) costs what its visible part does.
    if (row < 0 || row >= rt.machine.screen.rows()) return;
    if (column < 0) {
        // Widened before negation, since the lowest int has no positive counterpart. "Options" at
        // column -3 loses three characters and shows "ions" from column 0.
        const size_t hidden = static_cast<size_t>(-static_cast<int64_t>(column));
        if (hidden >= text.size()) return;
        text.remove_prefix(hidden);
        column = 0;
    }
    if (column >= TextScreen::kColumns) return;
    text = text.substr(0, static_cast<size_t>(TextScreen::kColumns - column));
    for (const char c : text) write_cell(rt, row, column++, static_cast<uint8_t>(c), attr);
}

void draw_frame(Runtime& rt, int r0, int c0, int r1, int c1, uint16_t attr) {
    // Only the cells on the screen can be written; the loops stay on it.
    const int first_row = std::max(r0, 0), last_row = std::min(r1, rt.machine.screen.rows() - 1);
    const int first_column = std::max(c0, 0), last_column = std::min(c1, TextScreen::kColumns - 1);
    for (int r = first_row; r <= last_row; ++r) {
        for (int c = first_column; c <= last_column; ++c) {
            uint8_t ch = ' ';
            // Compared with the requested edges, not the clipped ones, so a frame that starts left
            // of the screen shows no left side.
            const bool top = r == r0, bottom = r == r1, left = c == c0, right = c == c1;
            if (top && left) ch = 218;
            else if (top && right) ch = 191;
            else if (bottom && left) ch = 192;
            else if (bottom && right) ch = 217;
            else if (top || bottom) ch = 196;
            else if (left || right) ch = 179;
            write_cell(rt, r, c, ch, attr);
        }
    }
}

namespace {

// Also rejects reversed rectangles. It has to be tested before block_bytes, whose differences
// would otherwise be negative and turn into huge sizes.
bool within_screen(int left, int top, int right, int bottom) {
    return left >= 1 && top >= 1 && right <= TextScreen::kColumns && bottom <= TextScreen::kRows && left <= right &&
           top <= bottom;
}

// Two bytes a cell: columns 1 to 80 and rows 1 to 25 need 80 * 25 * 2 = 4000.
size_t block_bytes(int left, int top, int right, int bottom) {
    return static_cast<size_t>(right - left + 1) * static_cast<size_t>(bottom - top + 1) * 2;
}

}  // namespace

bool read_cell_block(Runtime& rt, int left, int top, int right, int bottom, uint8_t* out, size_t capacity) {
    if (!within_screen(left, top, right, bottom) || block_bytes(left, top, right, bottom) > capacity) return false;
    const TextScreen& screen = rt.machine.screen;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            const platform::Cell cell = screen.cell(r - 1, c - 1);
            *out++ = cell.ch;
            *out++ = cell.attr;
        }
    }
    return true;
}

bool write_cell_block(Runtime& rt, int left, int top, int right, int bottom, const uint8_t* in, size_t capacity) {
    // Checked before the first cell is set, so a refused block leaves the screen as it was.
    if (!within_screen(left, top, right, bottom) || block_bytes(left, top, right, bottom) > capacity) return false;
    TextScreen& screen = rt.machine.screen;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            screen.set_cell(r - 1, c - 1, platform::Cell{in[0], in[1]});
            in += 2;
        }
    }
    return true;
}

}  // namespace vex::windows
