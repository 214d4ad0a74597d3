/*
 * Keeps the character cells and the cursor, and carries out writes, scrolls and teletype output on
 * them. Screen rows are reached through row_map_, which must stay a permutation of the storage
 * rows, or two screen rows would share cells. Writes and scrolls change the cells first, then tell
 * the canvas if there is one, and move generation_ so that front ends redraw. Teletype output
 * relies on scroll_up once the cursor is on the last row.
 */
#include "platform/video/text_screen.h"

#include <algorithm>
#include <cstring>

namespace vex::platform {
namespace {

struct Window {
    int top, left, bottom, right;
    bool empty() const { return top > bottom || left > right; }
};

// Cuts a window to the screen; one wholly outside comes out empty, not moved: rows 30 to 35 on a
// 25-row screen become 30 to 24.
Window clamp_window(int top, int left, int bottom, int right, int rows) {
    return Window{std::max(top, 0), std::max(left, 0), std::min(bottom, rows - 1),
                  std::min(right, TextScreen::kColumns - 1)};
}

}  // namespace

void TextScreen::set_canvas(CellCanvas* canvas, int rows) {
    canvas_ = canvas;
    rows_ = canvas ? std::clamp(rows, 1, static_cast<int>(kMaxRows)) : static_cast<int>(kRows);
    if (canvas) {
        for (int r = 0; r < kMaxRows; ++r) {
            row_map_[r] = static_cast<uint8_t>(r);
            cells_[r].fill(Cell{' ', 0});
        }
        // Only the row can fall outside after a change of height, as the column count is fixed.
        cursor_row_ = std::min(cursor_row_, rows_ - 1);
        ++generation_;
    } else {
        reset();
    }
}

void TextScreen::reset() {
    for (int r = 0; r < kMaxRows; ++r) {
        row_map_[r] = static_cast<uint8_t>(r);
        cells_[r].fill(Cell{});
    }
    cursor_row_ = cursor_column_ = 0;
    cursor_start_ = 6;
    cursor_end_ = 7;
    ++generation_;
}

void TextScreen::set_cursor(int row, int column) {
    cursor_row_ = std::clamp(row, 0, rows_ - 1);
    cursor_column_ = std::clamp(column, 0, kColumns - 1);
    ++generation_;
}

void TextScreen::set_cursor_shape(uint8_t start, uint8_t end) {
    cursor_start_ = start;
    cursor_end_ = end;
    ++generation_;
}

void TextScreen::write_char_attr(uint8_t ch, uint8_t attr, int count) {
    int row = cursor_row_, column = cursor_column_;
    // Copies run on into the next row: 5 from column 78 fill columns 78 and 79, then 0 to 2 below.
    for (; count > 0 && row < rows_; --count) {
        row_ptr(row)[column] = Cell{ch, attr};
        draw(row, column);
        if (++column == kColumns) {
            column = 0;
            ++row;
        }
    }
    ++generation_;
}

void TextScreen::clear_row_span(int row, int left, int right, uint8_t attr) {
    Cell* p = row_ptr(row);
    std::fill(p + left, p + right + 1, Cell{' ', attr});
}

void TextScreen::scroll_up(int lines, uint8_t attr, int top, int left, int bottom, int right) {
    const Window w = clamp_window(top, left, bottom, right, rows_);
    if (w.empty()) return;
    const int height = w.bottom - w.top + 1;
    // From here lines is 1 to height, as the rotation and the blanking loop need. At height
    // nothing moves and the whole window is blanked.
    if (lines <= 0 || lines >= height) lines = height;
    if (w.left == 0 && w.right == kColumns - 1) {
        // Whole rows: rotate the ring, then blank the rows that came in.
        std::rotate(row_map_.begin() + w.top, row_map_.begin() + w.top + lines, row_map_.begin() + w.bottom + 1);
    } else {
        const size_t span = static_cast<size_t>(w.right - w.left + 1) * sizeof(Cell);
        // Goes from the top down, so each row is read before it is overwritten. Source and target
        // are different rows, so memcpy never sees an overlap.
        for (int r = w.top; r + lines <= w.bottom; ++r) std::memcpy(row_ptr(r) + w.left, row_ptr(r + lines) + w.left, span);
    }
    for (int r = w.bottom - lines + 1; r <= w.bottom; ++r) clear_row_span(r, w.left, w.right, attr);
    // The row moves and clear_row_span do not draw, so the canvas gets the whole scroll in this
    // one call.
    if (canvas_) canvas_->scroll_cells(lines, attr, w.top, w.left, w.bottom, w.right, true);
    ++generation_;
}

void TextScreen::scroll_down(int lines, uint8_t attr, int top, int left, int bottom, int right) {
    const Window w = clamp_window(top, left, bottom, right, rows_);
    if (w.empty()) return;
    const int height = w.bottom - w.top + 1;
    if (lines <= 0 || lines >= height) lines = height;
    if (w.left == 0 && w.right == kColumns - 1) {
        // The last rows come round to the top: rows 0 to 24 scrolled by 2 become 23, 24, 0, 1 and
        // so on, and the first two are then blanked.
        std::rotate(row_map_.begin() + w.top, row_map_.begin() + w.bottom + 1 - lines, row_map_.begin() + w.bottom + 1);
    } else {
        const size_t span = static_cast<size_t>(w.right - w.left + 1) * sizeof(Cell);
        // Goes from the bottom up, so that here too a row is read before it is overwritten.
        for (int r = w.bottom; r - lines >= w.top; --r) std::memcpy(row_ptr(r) + w.left, row_ptr(r - lines) + w.left, span);
    }
    for (int r = w.top; r < w.top + lines; ++r) clear_row_span(r, w.left, w.right, attr);
    if (canvas_) canvas_->scroll_cells(lines, attr, w.top, w.left, w.bottom, w.right, false);
    ++generation_;
}

bool TextScreen::teletype(uint8_t ch) {
    switch (ch) {
    case 7:
        // A bell changes nothing on the screen, so generation_ stays as it is.
        return true;
    case 8:
        if (cursor_column_ > 0) --cursor_column_;
        break;
    case 13:
        cursor_column_ = 0;
        break;
    case 10:
        if (cursor_row_ == rows_ - 1) {
            // The new row takes the attribute under the cursor, read before the scroll moves that
            // cell.
            scroll_up(1, row_ptr(cursor_row_)[cursor_column_].attr, 0, 0, rows_ - 1, kColumns - 1);
        } else {
            ++cursor_row_;
        }
        break;
    default:
        row_ptr(cursor_row_)[cursor_column_].ch = ch;
        draw(cursor_row_, cursor_column_);
        if (++cursor_column_ == kColumns) {
            cursor_column_ = 0;
            if (cursor_row_ == rows_ - 1) {
                // The column has already wrapped, so the attribute comes from the first cell of
                // the last row.
                scroll_up(1, row_ptr(cursor_row_)[0].attr, 0, 0, rows_ - 1, kColumns - 1);
            } else {
                ++cursor_row_;
            }
        }
    }
    ++generation_;
    return false;
}

Cell TextScreen::cell(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= kColumns) return Cell{};
    return row_ptr(row)[column];
}

void TextScreen::set_cell(int row, int column, Cell c) {
    if (row < 0 || row >= rows_ || column < 0 || column >= kColumns) return;
    row_ptr(row)[column] = c;
    draw(row, column);
    ++generation_;
}

int TextScreen::read_rect(int top, int left, int bottom, int right, Cell* out) const {
    const Window w = clamp_window(top, left, bottom, right, rows_);
    if (w.empty()) return 0;
    const int width = w.right - w.left + 1;
    // Buffer rows follow each other at the clamped width, not the requested one: columns 78 to 82
    // take 2 cells a row.
    for (int r = w.top; r <= w.bottom; ++r, out += width) std::copy_n(row_ptr(r) + w.left, width, out);
    return width * (w.bottom - w.top + 1);
}

int TextScreen::write_rect(int top, int left, int bottom, int right, const Cell* in) {
    const Window w = clamp_window(top, left, bottom, right, rows_);
    if (w.empty()) return 0;
    const int width = w.right - w.left + 1;
    for (int r = w.top; r <= w.bottom; ++r, in += width) {
        std::copy_n(in, width, row_ptr(r) + w.left);
        for (int c = w.left; c <= w.right; ++c) draw(r, c);
    }
    ++generation_;
    return width * (w.bottom - w.top + 1);
}

std::string TextScreen::row_bytes(int row) const {
    // A row off the screen reads as 80 blanks, so the result has the same length for any row.
    std::string out(kColumns, ' ');
    if (row < 0 || row >= rows_) return out;
    const Cell* p = row_ptr(row);
    for (int c = 0; c < kColumns; ++c) out[c] = static_cast<char>(p[c].ch);
    return out;
}

bool TextScreen::contains(const std::string& text) const {
    if (text.empty()) return true;
    for (int r = 0; r < rows_; ++r) {
        if (row_bytes(r).find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace vex::platform
