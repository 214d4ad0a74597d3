// Text-mode drawing for windows, controls and menus: single cells written
// through the character writer, and the block copies that save and restore
// a rectangle of cells.
#pragma once
#include <cstdint>
#include <string_view>

namespace vex {
struct Runtime;
}

namespace vex::windows {

// While one lives, what the character writer draws is not copied to the
// text mirror: frames and captions are not output the program printed.
class MirrorPause {
public:
    explicit MirrorPause(Runtime& rt);
    ~MirrorPause();
    MirrorPause(const MirrorPause&) = delete;
    MirrorPause& operator=(const MirrorPause&) = delete;

private:
    Runtime& rt_;
    bool was_paused_;
};

// Places the hardware cursor on the cell (0-based row and column) and writes
// `ch` there through the character writer. Cells off the screen are skipped:
// the cursor cannot reach them.
void write_cell(Runtime& rt, int row, int column, uint8_t ch, uint16_t attr);
// The bytes of `text` in consecutive cells from (row, column).
void write_cells(Runtime& rt, int row, int column, std::string_view text, uint16_t attr);

// The box-character frame over rows r0..r1 and columns c0..c1 (0-based,
// inclusive), row by row, with spaces inside; the hardware cursor stays
// after the last cell written.
void draw_frame(Runtime& rt, int r0, int c0, int r1, int c1, uint16_t attr);

// Block copies of the rectangle of columns left..right and rows top..bottom
// (1-based, inclusive), 2 bytes a cell, character then attribute, row by row.
// A rectangle that does not lie within the screen is neither read nor
// written; `capacity` bytes at most are touched. True when copied.
bool read_cell_block(Runtime& rt, int left, int top, int right, int bottom, uint8_t* out, size_t capacity);
bool write_cell_block(Runtime& rt, int left, int top, int right, int bottom, const uint8_t* in, size_t capacity);

}  // namespace vex::windows
