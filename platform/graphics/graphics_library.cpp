/*
 * Keeps a graphics screen in memory as one byte per pixel, each holding a colour number rather
 * than a colour. A successful init picks the size and colour mask, clears the frame and resets the
 * palette and drawing state; close frees the frame again. Drawing calls write colour numbers cut
 * down by the mask, and shown_rgb turns a number into a visible colour through the palette and, on
 * a VGA, the colour registers as well. Calls that change the picture or its colours raise
 * generation_, while those that only set drawing state leave it alone.
 */
#include "platform/graphics/graphics_library.h"

#include <algorithm>
#include <cstring>

#include "platform/fonts/rom_fonts.h"
#include "platform/video/adapter_colours.h"
#include "platform/video/text_screen.h"

namespace vex::platform::graphics {
namespace {

// The mask is also the highest colour number of the mode, 1 or 15, which reset_state relies on.
struct ModeSize {
    int width, height, colour_mask;
};

// The modes a driver has; false for a mode number it lacks.
bool mode_size(int driver, int mode, ModeSize& out) {
    switch (driver) {
    case kDriverCga:
        if (mode != kCgaHi) return false;
        out = {640, 200, 1};
        return true;
    case kDriverEga:
        if (mode == kEgaLo) out = {640, 200, 15};
        else if (mode == kEgaHi) out = {640, 350, 15};
        else return false;
        return true;
    case kDriverVga:
        if (mode == kVgaLo) out = {640, 200, 15};
        else if (mode == kVgaMed) out = {640, 350, 15};
        else if (mode == kVgaHi) out = {640, 480, 15};
        else return false;
        return true;
    default:
        return false;
    }
}

// Whether the adapter runs a driver: an EGA runs the CGA modes too, a VGA all three.
bool adapter_runs(Adapter a, int driver) {
    switch (a) {
    case Adapter::Vga: return driver == kDriverCga || driver == kDriverEga || driver == kDriverVga;
    case Adapter::Ega: return driver == kDriverCga || driver == kDriverEga;
    case Adapter::Cga: return driver == kDriverCga;
    case Adapter::None: return false;
    }
    return false;
}

// A 6-bit component of an EGA palette value: two thirds, one third, or both.
uint8_t ega_component(uint8_t value, int strong_bit, int weak_bit) {
    // For value 20 (binary 010100), red has only its strong bit 2 and gives 42, green only its
    // weak bit 4 and gives 21, and blue gives 0. Both bits together give 63, the 6-bit maximum.
    return static_cast<uint8_t>(((value >> strong_bit) & 1) * 42 + ((value >> weak_bit) & 1) * 21);
}

}  // namespace

// Suggests the adapter's highest mode without changing any state. Each pair is one that init
// accepts, except the one for no adapter, which init refuses.
void GraphicsLibrary::detect(int& driver, int& mode) const {
    switch (adapter_) {
    case Adapter::Vga: driver = kDriverVga; mode = kVgaHi; break;
    case Adapter::Ega: driver = kDriverEga; mode = kEgaHi; break;
    case Adapter::Cga: driver = kDriverCga; mode = kCgaHi; break;
    case Adapter::None: driver = kDriverNone; mode = 0; break;
    }
}

bool GraphicsLibrary::init(int driver, int mode) {
    ModeSize size{};
    // Both checks come before the first assignment, so a refused mode leaves the running one
    // untouched.
    if (!adapter_runs(adapter_, driver) || !mode_size(driver, mode, size)) return false;
    active_ = true;
    driver_ = driver;
    mode_ = mode;
    width_ = size.width;
    height_ = size.height;
    colour_mask_ = size.colour_mask;
    frame_.assign(static_cast<size_t>(width_) * height_, 0);
    fill_mark_.clear();
    fill_stack_.clear();
    // Setting a mode reloads the VGA's colour registers: the first 64 hold
    // the 64 EGA colours, so the default palette looks the same on both.
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i & 63);
        dac_[i] = i < 64 ? Rgb6{ega_component(v, 2, 5), ega_component(v, 1, 4), ega_component(v, 0, 3)} : Rgb6{};
    }
    if (colour_mask_ == 1) {
        palette_.fill(0);
        palette_[1] = 63;  // the 2-colour mode shows white on black
    } else {
        for (int i = 0; i < 16; ++i) palette_[i] = ega_default_value(i);
    }
    // Has to follow the setting of colour_mask_, from which the drawing and fill colours are
    // taken.
    reset_state();
    ++generation_;
    return true;
}

void GraphicsLibrary::reset_state() {
    bk_color_ = 0;
    colour_ = colour_mask_;
    fill_style_ = kSolidFill;
    fill_colour_ = colour_mask_;
    fill_pattern_.fill(0xFF);
    cp_x_ = cp_y_ = 0;
    arc_ = ArcCoords{};
    font_ = kDefaultFont;
    direction_ = kHorizontalDir;
    char_size_ = 1;
    justify_h_ = kLeftText;
    justify_v_ = kTopText;
    mult_x_ = div_x_ = mult_y_ = div_y_ = 1;
}

// Driver, mode, palette and drawing state keep their values; the next successful init sets them
// anew.
void GraphicsLibrary::close() {
    active_ = false;
    width_ = height_ = 0;
    frame_.clear();
    frame_.shrink_to_fit();
    fill_mark_.clear();
    fill_mark_.shrink_to_fit();
    ++generation_;
}

void GraphicsLibrary::set_palette(int n, int value) {
    if (n < 0 || n > 15) return;
    palette_[n] = static_cast<uint8_t>(value & 63);
    ++generation_;
}

// Here n is a colour register, not a colour number: after set_palette(3, 40), colour 3 shows
// register 40, and changing that register recolours all its pixels without touching the frame.
void GraphicsLibrary::set_rgb_palette(int n, int r, int g, int b) {
    if (adapter_ != Adapter::Vga || n < 0 || n > 255) return;
    dac_[n] = Rgb6{static_cast<uint8_t>(r & 63), static_cast<uint8_t>(g & 63), static_cast<uint8_t>(b & 63)};
    ++generation_;
}

uint32_t GraphicsLibrary::shown_rgb(int colour) const {
    const uint8_t value = palette_[colour & colour_mask_ & 15];
    if (adapter_ == Adapter::Vga) {
        const Rgb6 c = dac_[value & 63];
        return vga_register_rgb(c.r, c.g, c.b);
    }
    return ega_value_rgb(value);
}

void GraphicsLibrary::set_bk_color(int colour) {
    // The background is colour number 0: it takes the palette value that
    // the colour showed.
    bk_color_ = colour & 15;
    // The value comes from the default table, so earlier set_palette calls do not affect it. In
    // the 2-colour mode, a nonzero colour gives white.
    const uint8_t value = colour_mask_ == 1 ? (colour ? 63 : 0) : ega_default_value(bk_color_);
    palette_[0] = value;
    ++generation_;
}

void GraphicsLibrary::set_fill_style(int style, int colour) {
    fill_style_ = style;
    fill_colour_ = colour & colour_mask_;
    // Filling looks at the pattern alone, never at the style, so the style must be turned into
    // pattern bits here.
    fill_pattern_.fill(style == kEmptyFill ? 0x00 : 0xFF);
}

void GraphicsLibrary::set_fill_pattern(const uint8_t pattern[8], int colour) {
    fill_style_ = kUserFill;
    fill_colour_ = colour & colour_mask_;
    std::memcpy(fill_pattern_.data(), pattern, 8);
}

// The pattern is tied to screen coordinates, not to the figure, so neighbouring fills join without
// a seam. For x = 10 the tested bit is 0x80 >> 2 = 0x20. A clear bit paints colour 0 instead of
// leaving the pixel as it was.
uint8_t GraphicsLibrary::fill_pixel_colour(int x, int y) const {
    return (fill_pattern_[y & 7] & (0x80 >> (x & 7))) ? static_cast<uint8_t>(fill_colour_) : 0;
}

// Does no clipping: y must be on the screen and left and right in order within the row, as bar and
// flood_fill ensure. It also leaves generation_ to the caller.
void GraphicsLibrary::fill_span(int left, int right, int y) {
    uint8_t* row = frame_.data() + static_cast<size_t>(y) * width_;
    const uint8_t pattern = fill_pattern_[y & 7];
    // A row of equal bits needs no test per pixel.
    if (pattern == 0xFF || pattern == 0x00) {
        std::memset(row + left, pattern ? fill_colour_ : 0, static_cast<size_t>(right - left + 1));
        return;
    }
    for (int x = left; x <= right; ++x) row[x] = (pattern & (0x80 >> (x & 7))) ? static_cast<uint8_t>(fill_colour_) : 0;
}

void GraphicsLibrary::move_to(int x, int y) {
    cp_x_ = x;
    cp_y_ = y;
}

void GraphicsLibrary::move_rel(int dx, int dy) { move_to(cp_x_ + dx, cp_y_ + dy); }

// The position moves to the end point even when no part of the line is on the screen, so a chain
// of relative lines keeps its shape.
void GraphicsLibrary::line_to(int x, int y) {
    line(cp_x_, cp_y_, x, y);
    move_to(x, y);
}

void GraphicsLibrary::line_rel(int dx, int dy) { line_to(cp_x_ + dx, cp_y_ + dy); }

void GraphicsLibrary::put_pixel(int x, int y, int colour) {
    plot(x, y, colour & colour_mask_);
    ++generation_;
}

// Off the screen the answer is 0, which cannot be told from a background pixel.
int GraphicsLibrary::get_pixel(int x, int y) const {
    return on_screen(x, y) ? frame_[static_cast<size_t>(y) * width_ + x] : 0;
}

void GraphicsLibrary::clear_device() {
    std::fill(frame_.begin(), frame_.end(), 0);
    move_to(0, 0);
    ++generation_;
}

void GraphicsLibrary::draw_cell(int row, int column, const Cell& cell) {
    if (!active_) return;
    // Rounds down to a glyph height of 16, 14 or 8, so a cell height of 15 uses 14. scroll_cells
    // must choose the same way, or its rectangles would not line up with the drawn cells.
    const int h = cell_height_ >= 16 ? 16 : cell_height_ >= 14 ? 14 : 8;
    const int x0 = column * 8, y0 = row * h;
    const auto colour = static_cast<uint8_t>(cell.attr & colour_mask_);
    const bool exclusive = (cell.attr & 0x80) != 0;
    for (int y = 0; y < h; ++y) {
        // Testing both ends drops a glyph row that would cross a side edge, while a cell cut by
        // the bottom edge still shows its upper rows.
        if (!on_screen(x0, y0 + y) || !on_screen(x0 + 7, y0 + y)) continue;
        const uint8_t bits = fonts::rom_glyph_row(h, cell.ch, y);
        uint8_t* p = frame_.data() + static_cast<size_t>(y0 + y) * width_ + x0;
        for (int x = 0; x < 8; ++x) {
            const bool on = (bits & (0x80 >> x)) != 0;
            if (exclusive) {
                // Drawing the same cell twice this way restores what was there, and unlit pixels
                // stay as they are. Otherwise the whole cell is overwritten, with colour 0 behind
                // the glyph.
                if (on) p[x] ^= colour;
            } else {
                p[x] = on ? colour : 0;
            }
        }
    }
    ++generation_;
}

void GraphicsLibrary::scroll_cells(int lines, uint8_t attr, int top, int left, int bottom, int right, bool up) {
    if (!active_) return;
    const int h = cell_height_ >= 16 ? 16 : cell_height_ >= 14 ? 14 : 8;
    const int x0 = std::max(0, left * 8), x1 = std::min(width_ - 1, right * 8 + 7);
    // Top and bottom are both inclusive, so the last pixel row is that of the bottom cell: rows 2
    // to 3 at height 8 cover 16 to 31.
    const int y0 = std::max(0, top * h), y1 = std::min(height_ - 1, bottom * h + h - 1);
    if (x0 > x1 || y0 > y1) return;
    // Limits the shift to the rectangle's height: 25 lines of 8 in an 80-pixel area give 80, so no
    // row is copied and the fill clears everything.
    const int shift = std::min(lines * h, y1 - y0 + 1);
    const size_t span = static_cast<size_t>(x1 - x0 + 1);
    auto row = [this, x0](int y) { return frame_.data() + static_cast<size_t>(y) * width_ + x0; };
    if (up) {
        // Copies from the top down so that each source row is read before it is overwritten;
        // scrolling down needs the opposite order.
        for (int y = y0; y + shift <= y1; ++y) std::memmove(row(y), row(y + shift), span);
        // The attribute serves as a plain colour number: 0x17 fills with 7 in 16 colours and with
        // 1 in two.
        for (int y = y1 - shift + 1; y <= y1; ++y) std::memset(row(y), attr & colour_mask_, span);
    } else {
        for (int y = y1; y - shift >= y0; --y) std::memmove(row(y), row(y - shift), span);
        for (int y = y0; y < y0 + shift; ++y) std::memset(row(y), attr & colour_mask_, span);
    }
    ++generation_;
}

}  // namespace vex::platform::graphics
