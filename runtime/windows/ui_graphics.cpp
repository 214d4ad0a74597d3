/*
 * Sits between the windowing code and the graphics library. Boxes take their colours from the
 * library's current state, so a caller sets the fill and the drawing colour before drawing. Areas
 * are saved and restored as two images whose split is worked out anew each time, so both calls
 * need the same position and width. Selecting the caption font also changes the display's cell
 * size, and the pixel-to-cell conversions then follow it.
 */
#include "runtime/windows/ui_graphics.h"

#include <algorithm>

#include "runtime/console/character_writer.h"
#include "runtime/core/runtime.h"
#include "runtime/graphics/graphics_text.h"
#include "runtime/windows/text_cells.h"

namespace vex::windows {
namespace {

namespace lib = platform::graphics;

// What the library's image-size call answers for a rectangle one image
// cannot hold (more than 64 KiB).
constexpr size_t kLargestImage = 0xFFFE;
constexpr size_t kImageSlack = 500;

// Leaves `out` untouched when the area is too large for one image.
bool save_one(lib::GraphicsLibrary& g, int left, int top, int right, int bottom, std::vector<uint8_t>& out) {
    const size_t size = g.image_size(left, top, right, bottom);
    if (size > kLargestImage) return false;
    out.assign(size + kImageSlack, 0);
    g.get_image(left, top, right, bottom, out.data(), out.size());
    return true;
}

}  // namespace

bool graphics_mode(const Runtime& rt) { return rt.console.display.screen_mode != console::kTextMode; }
// Relies on the numbering of the modes: all from kPixelMode up are pixel modes, and the other
// graphics modes count as cell modes.
bool pixel_mode(const Runtime& rt) { return rt.console.display.screen_mode >= console::kPixelMode; }
bool cell_mode(const Runtime& rt) { return graphics_mode(rt) && !pixel_mode(rt); }

void solid_fill(Runtime& rt, int colour) {
    static constexpr uint8_t kSolid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    rt.machine.graphics.set_fill_pattern(kSolid, colour);
}

void bar3d(Runtime& rt, int left, int top, int right, int bottom) {
    lib::GraphicsLibrary& g = rt.machine.graphics;
    g.bar(left, top, right, bottom);
    // Drawn after the bar, which would otherwise cover the outline.
    g.rectangle(left, top, right, bottom);
}

bool save_halves(Runtime& rt, int left, int top, int width, int height, std::vector<uint8_t>& first,
                 std::vector<uint8_t>& second) {
    lib::GraphicsLibrary& g = rt.machine.graphics;
    // With width 101 the split is 50: the first image holds offsets 0 to 50, the second 50 to 101.
    const int split = width / 2;
    // Both halves are built here first, so a failure of the second leaves the caller's buffers as
    // they were.
    std::vector<uint8_t> a, b;
    // The column at the split belongs to both halves.
    if (!save_one(g, left, top, left + split, top + height, a)) return false;
    if (!save_one(g, left + split, top, left + width, top + height, b)) return false;
    first = std::move(a);
    second = std::move(b);
    return true;
}

void restore_halves(Runtime& rt, int left, int top, int width, const std::vector<uint8_t>& first,
                    const std::vector<uint8_t>& second) {
    lib::GraphicsLibrary& g = rt.machine.graphics;
    // An empty half was never saved and is skipped.
    if (!first.empty()) g.put_image(left, top, first.data(), first.size(), lib::kCopyPut);
    if (!second.empty()) g.put_image(left + width / 2, top, second.data(), second.size(), lib::kCopyPut);
}

void select_caption_font(Runtime& rt) {
    console::DisplayState& d = rt.console.display;
    lib::GraphicsLibrary& g = rt.machine.graphics;
    const int w = std::max<int>(d.control_cell_width, 1), h = std::max<int>(d.control_cell_height, 1);
    g.set_text_style(graphics::kSmallFont, lib::kHorizontalDir, lib::kUserCharSize);
    g.set_text_justify(lib::kLeftText, lib::kVCentreText);
    // Scale 1 to 1, so that the font's own sizes are measured. The ratios set next turn them into
    // the cell size: with a cell 8 wide and an "m" of 6, the width is scaled by 8/6.
    g.set_user_char_size(1, 1, 1, 1);
    const int wm = std::max(g.text_width("m"), 1), hj = std::max(g.text_height("Aj"), 1);
    g.set_user_char_size(w, wm, h, hj);
    d.cell_width = static_cast<int16_t>(w);
    d.cell_height = static_cast<int16_t>(h);
}

void select_program_font(Runtime& rt) { graphics::select_font(rt, rt.console.display.current_font); }

void write_pixel_text(Runtime& rt, int x, int y, std::string_view text, int fg, int bg) {
    // Captions and titles are not output the program printed.
    MirrorPause pause(rt);
    // Puts back the colours but not the graphics position, which ends up wherever the text leaves
    // it; draw_graphics_bar saves that itself.
    ColourKeeper keep(rt);
    lib::GraphicsLibrary& g = rt.machine.graphics;
    g.set_color(fg);
    rt.console.display.background = bg;
    g.move_to(x, y);
    for (const char c : text) console::character_writer(rt, 0, static_cast<uint8_t>(c), console::kWrapNone);
}

int cell_row(const Runtime& rt, int y) { return y / std::max<int>(rt.console.display.cell_height, 1); }
int cell_row_up(const Runtime& rt, int y) {
    const int h = std::max<int>(rt.console.display.cell_height, 1);
    // With cells 16 high, y = 16 gives 31 / 16 = 1 and y = 17 gives 32 / 16 = 2. For y of 0 or
    // less, plain division already rounds up, since it truncates towards zero.
    return y <= 0 ? y / h : (y + h - 1) / h;
}
int cell_column(const Runtime& rt, int x) { return x / std::max<int>(rt.console.display.cell_width, 1); }

ColourKeeper::ColourKeeper(Runtime& rt)
    : rt_(rt), colour_(rt.machine.graphics.color()), background_(rt.console.display.background) {}

ColourKeeper::~ColourKeeper() {
    rt_.machine.graphics.set_color(colour_);
    rt_.console.display.background = background_;
}

}  // namespace vex::windows
