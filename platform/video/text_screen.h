// The text screen of display page 0: 80x25 cells of character and attribute,
// the hardware cursor and its shape, and the BIOS video services that work on
// them. Characters are code page 437 bytes.
//
// Rows live in a ring: scrolling a full-width window rotates row indexes and
// clears one row, so printing line after line costs O(columns) per line.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/video/cell_canvas.h"

namespace vex::platform {

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
};

class TextScreen {
public:
    static constexpr int kColumns = 80;
    // Rows of text mode; the graphics cell modes have up to kMaxRows.
    static constexpr int kRows = 25;
    static constexpr int kMaxRows = 30;

    TextScreen() { reset(); }

    // Blank screen in attribute 7, cursor home with the normal shape.
    void reset();

    // Service 2: set cursor position (0-based). Positions off the screen are
    // pulled onto its nearest cell, so a write never lands outside it.
    void set_cursor(int row, int column);
    // Service 3: read cursor position.
    int cursor_row() const { return cursor_row_; }
    int cursor_column() const { return cursor_column_; }

    // Service 1: cursor shape as start and end scan lines; bit 5 of the start
    // line hides the cursor.
    void set_cursor_shape(uint8_t start, uint8_t end);
    uint8_t cursor_start() const { return cursor_start_; }
    uint8_t cursor_end() const { return cursor_end_; }
    bool cursor_hidden() const { return (cursor_start_ & 0x20) != 0; }

    // Service 9: `count` copies of character and attribute from the cursor on,
    // row by row, stopping at the end of the screen. The cursor does not move.
    void write_char_attr(uint8_t ch, uint8_t attr, int count = 1);

    // Service 6: scroll the window (inclusive corners, clamped to the screen)
    // up by `lines`, filling new lines with blanks in `attr`; 0 lines, or as
    // many as the window has, clears it.
    void scroll_up(int lines, uint8_t attr, int top, int left, int bottom, int right);
    // Service 7: the same downwards.
    void scroll_down(int lines, uint8_t attr, int top, int left, int bottom, int right);

    // Service 0Eh, teletype: glyph at the cursor in the cell's own attribute,
    // then advance; CR, LF, backspace and bell act; the screen scrolls at the end.
    // Returns true for a bell (the caller sounds it).
    bool teletype(uint8_t ch);

    Cell cell(int row, int column) const;
    void set_cell(int row, int column, Cell c);

    // Block copy of a rectangle (inclusive corners, clamped) to and from a
    // buffer of (bottom-top+1)*(right-left+1) cells, row by row.
    // Return the number of cells copied.
    int read_rect(int top, int left, int bottom, int right, Cell* out) const;
    int write_rect(int top, int left, int bottom, int right, const Cell* in);

    // The characters of a row as code page 437 bytes.
    std::string row_bytes(int row) const;
    // Whether `text` (code page 437 bytes) appears within one row.
    bool contains(const std::string& text) const;

    // A graphics cell mode: the screen has `rows` rows and every change is
    // also drawn on `canvas`. nullptr goes back to text mode's 25 rows.
    // The cells are blanked in attribute 0 (graphics) or reset (text).
    void set_canvas(CellCanvas* canvas, int rows);
    int rows() const { return rows_; }

    // Grows with every change; front ends redraw when it moved.
    uint64_t generation() const { return generation_; }

private:
    Cell* row_ptr(int row) { return cells_[row_map_[row]].data(); }
    const Cell* row_ptr(int row) const { return cells_[row_map_[row]].data(); }
    void clear_row_span(int row, int left, int right, uint8_t attr);

    void draw(int row, int column) {
        if (canvas_) canvas_->draw_cell(row, column, row_ptr(row)[column]);
    }

    std::array<std::array<Cell, kColumns>, kMaxRows> cells_{};
    std::array<uint8_t, kMaxRows> row_map_{};
    int rows_ = kRows;
    CellCanvas* canvas_ = nullptr;
    int cursor_row_ = 0, cursor_column_ = 0;
    uint8_t cursor_start_ = 6, cursor_end_ = 7;
    uint64_t generation_ = 0;
};

}  // namespace vex::platform
