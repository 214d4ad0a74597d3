// Where the BIOS draws the text cells while a graphics mode is shown: in the
// cell modes every character written through the video services is also
// drawn into the graphics screen with the ROM font, and scrolling moves
// pixels. The text screen calls its canvas after each change.
#pragma once
#include <cstdint>

namespace vex::platform {

struct Cell;

class CellCanvas {
public:
    virtual ~CellCanvas() = default;
    // The cell (0-based) now holds `cell`: draw its glyph.
    virtual void draw_cell(int row, int column, const Cell& cell) = 0;
    // The window (inclusive cells, already clamped) scrolled by `lines`
    // (1 to its height) up or down; the lines that came in are filled with
    // colour `attr`.
    virtual void scroll_cells(int lines, uint8_t attr, int top, int left, int bottom, int right, bool up) = 0;
};

}  // namespace vex::platform
