// Drawing for windows, controls, menus and dialogs in the graphics modes:
// filled and outlined boxes, screen areas saved as two image halves (one
// image holds at most 64 KiB), and text placed in cells (cell modes) or at
// pixels in the current font (pixel mode).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace vex {
struct Runtime;
}

namespace vex::windows {

bool graphics_mode(const Runtime& rt);
bool pixel_mode(const Runtime& rt);
bool cell_mode(const Runtime& rt);

// The fill: the solid pattern (eight bytes 0xFF) in `colour`.
void solid_fill(Runtime& rt, int colour);
// A three-dimensional bar of depth 0 with its top: the box filled with the
// fill and outlined in the drawing colour.
void bar3d(Runtime& rt, int left, int top, int right, int bottom);

// The rectangle left..left+width by top..top+height (inclusive) saved as two
// images split at width / 2, each with 500 bytes to spare. False, with
// nothing stored, when a half is too large for one image.
bool save_halves(Runtime& rt, int left, int top, int width, int height, std::vector<uint8_t>& first,
                 std::vector<uint8_t>& second);
// Puts them back where they came from, in copy mode.
void restore_halves(Runtime& rt, int left, int top, int width, const std::vector<uint8_t>& first,
                    const std::vector<uint8_t>& second);

// Pixel mode: the control caption font (the small stroked font scaled so
// that "m" is the control cell width and "Aj" the control cell height),
// which also makes the cell size the control cell size; and back to the
// program's current font.
void select_caption_font(Runtime& rt);
void select_program_font(Runtime& rt);

// Pixel mode: `text` through the character writer from the pixel (x, y), in
// colour `fg` over cells of colour `bg`. The drawing colour and the
// program's background are put back afterwards.
void write_pixel_text(Runtime& rt, int x, int y, std::string_view text, int fg, int bg);

// Cell modes: the cell row and column that hold pixel (x, y), rounded down,
// and the row rounded up (the first whole row at or below y).
int cell_row(const Runtime& rt, int y);
int cell_row_up(const Runtime& rt, int y);
int cell_column(const Runtime& rt, int x);

// The drawing colour and background kept and put back.
class ColourKeeper {
public:
    explicit ColourKeeper(Runtime& rt);
    ~ColourKeeper();
    ColourKeeper(const ColourKeeper&) = delete;
    ColourKeeper& operator=(const ColourKeeper&) = delete;

private:
    Runtime& rt_;
    int colour_;
    int32_t background_;
};

}  // namespace vex::windows
