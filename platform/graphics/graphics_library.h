// Our graphics library: the display adapter's graphics modes over a
// framebuffer of colour numbers, with the operations programs draw with.
//
// The framebuffer holds one byte per pixel: the colour number, already
// limited to the mode's colours. What the display shows for a colour number
// goes through the adapter's 16 palette registers (EGA palette values) and,
// on a VGA, the 256 colour registers of 6-bit red, green and blue.
//
// Every operation clips to the screen: no coordinate, however wild, reaches
// memory outside the framebuffer. Coordinates are pixels, (0, 0) top left.
// Angles are whole degrees counter-clockwise from the positive x axis.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/video/cell_canvas.h"

namespace vex::platform::graphics {

// What detection finds.
enum class Adapter { None, Cga, Ega, Vga };

// Driver numbers of detect and init.
constexpr int kDriverNone = -2;
constexpr int kDriverCga = 1;
constexpr int kDriverEga = 3;
constexpr int kDriverVga = 9;

// Modes by driver: CGA 4 = CGAHI (640x200, 2 colours); EGA 0 = EGALO
// (640x200), 1 = EGAHI (640x350); VGA 0 = VGALO (640x200), 1 = VGAMED
// (640x350), 2 = VGAHI (640x480); the EGA and VGA modes have 16 colours.
constexpr int kCgaHi = 4;
constexpr int kEgaLo = 0, kEgaHi = 1;
constexpr int kVgaLo = 0, kVgaMed = 1, kVgaHi = 2;

// Image paste operations.
enum PutOp { kCopyPut = 0, kXorPut = 1, kOrPut = 2, kAndPut = 3, kNotPut = 4 };

// Fill styles: empty (background colour), solid, or the user pattern.
constexpr int kEmptyFill = 0;
constexpr int kSolidFill = 1;
constexpr int kUserFill = 12;

// Text: font 0 is the 8x8 bitmap font, 1 to 10 the stroked fonts.
constexpr int kDefaultFont = 0;
constexpr int kHorizontalDir = 0, kVerticalDir = 1;
constexpr int kUserCharSize = 0;
enum HorizontalJustify { kLeftText = 0, kCentreText = 1, kRightText = 2 };
enum VerticalJustify { kBottomText = 0, kVCentreText = 1, kTopText = 2 };

struct ArcCoords {
    int x = 0, y = 0;            // centre
    int xstart = 0, ystart = 0;  // where the arc began
    int xend = 0, yend = 0;      // where it ended
};

struct Rgb6 {
    uint8_t r = 0, g = 0, b = 0;  // 0..63
};

// Image blocks of get_image and put_image: a 4-byte header (width and height
// as 16-bit little-endian numbers), then the rows top first, each packed at
// the mode's bits per pixel (4, or 1 in the 2-colour mode), leftmost pixel
// in the highest bits, a row starting on a byte.
constexpr size_t kImageHeaderSize = 4;

class GraphicsLibrary : public CellCanvas {
public:
    explicit GraphicsLibrary(Adapter adapter = Adapter::Vga) : adapter_(adapter) {}

    // The adapter detection finds (chosen when the machine is built).
    void set_adapter(Adapter adapter) { adapter_ = adapter; }
    Adapter adapter() const { return adapter_; }

    // detectgraph: the adapter's driver and its best mode; driver kDriverNone
    // (negative) and mode 0 without a graphics adapter.
    void detect(int& driver, int& mode) const;

    // initgraph: switches to the mode and resets the drawing state to the
    // defaults (drawing colour = the highest colour, solid fill in it,
    // background 0, the default palette, the 8x8 font, position (0, 0)).
    // False, with nothing changed, when the adapter has no such mode.
    bool init(int driver, int mode);
    // closegraph: back to text; the framebuffer is released.
    void close();
    bool active() const { return active_; }
    int driver() const { return driver_; }
    int mode() const { return mode_; }

    int width() const { return width_; }
    int height() const { return height_; }
    int max_x() const { return width_ - 1; }
    int max_y() const { return height_ - 1; }
    // The highest colour number of the mode (1 or 15).
    int max_colour() const { return colour_mask_; }

    // Palette registers (16, EGA palette values 0..63) and, on a VGA, the
    // 256 colour registers.
    void set_palette(int n, int value);
    uint8_t palette_register(int n) const { return palette_[n & 15]; }
    void set_rgb_palette(int n, int r, int g, int b);
    Rgb6 colour_register(int n) const { return dac_[n & 255]; }
    // What the display shows for colour number c, as 0x00RRGGBB.
    uint32_t shown_rgb(int colour) const;
    // The palette register 0 value that setbkcolor copied last.
    void set_bk_color(int colour);
    int bk_color() const { return bk_color_; }

    void set_color(int colour) { colour_ = colour & colour_mask_; }
    int color() const { return colour_; }
    void set_fill_style(int style, int colour);
    void set_fill_pattern(const uint8_t pattern[8], int colour);
    int fill_colour() const { return fill_colour_; }

    // The current position.
    void move_to(int x, int y);
    void move_rel(int dx, int dy);
    void line_to(int x, int y);
    void line_rel(int dx, int dy);
    int get_x() const { return cp_x_; }
    int get_y() const { return cp_y_; }

    // Figures in the drawing colour; the position does not move.
    void line(int x1, int y1, int x2, int y2);
    void rectangle(int left, int top, int right, int bottom);
    // Filled with the fill settings, no outline.
    void bar(int left, int top, int right, int bottom);
    // An elliptical arc from start to end degrees (start = end + 360k, k > 0,
    // is the whole ellipse) around (x, y).
    void ellipse(int x, int y, int start, int end, int x_radius, int y_radius);
    const ArcCoords& arc_coords() const { return arc_; }
    // Fills the area around (x, y) up to pixels of the border colour with
    // the fill settings. Scan-line fill with its own stack: no recursion.
    void flood_fill(int x, int y, int border);

    void put_pixel(int x, int y, int colour);
    // 0 outside the screen.
    int get_pixel(int x, int y) const;

    // Size in bytes of the image block of a rectangle (corners in any order).
    size_t image_size(int left, int top, int right, int bottom) const;
    // Copies the rectangle, clipped to the screen, into `block`, which has
    // room for `capacity` bytes. Returns the bytes written, 0 when the block
    // is too small for it (nothing is written then).
    size_t get_image(int left, int top, int right, int bottom, uint8_t* block, size_t capacity) const;
    // Pastes a block with its top left corner at (x, y); parts off the screen
    // are dropped. False when the `available` bytes do not hold the block the
    // header describes (nothing is drawn then).
    bool put_image(int x, int y, const uint8_t* block, size_t available, int op);

    // Copies pixel rows first..last, columns 0..right, each `distance` rows
    // up (rows above the screen are dropped): the text scroll of pixel mode.
    void move_rows_up(int first, int last, int right, int distance);

    // Clears the screen to colour 0 (which shows the background); position (0, 0).
    void clear_device();

    // Text.
    void set_text_style(int font, int direction, int char_size);
    void set_text_justify(int horizontal, int vertical);
    void set_user_char_size(int mult_x, int div_x, int mult_y, int div_y);
    int text_font() const { return font_; }
    int text_width(std::string_view text) const;
    int text_height(std::string_view text) const;
    // At the current position; horizontal left-justified text moves it on by its width.
    void out_text(std::string_view text);
    void out_text_xy(int x, int y, std::string_view text);

    // The framebuffer, row by row (width * height colour numbers).
    const uint8_t* pixels() const { return frame_.data(); }
    // Grows with every change of the pixels, the palettes or the mode.
    uint64_t generation() const { return generation_; }

    // The cell modes' BIOS text (see CellCanvas): glyphs of the ROM font of
    // the cell height, in colour attr (bit 7 draws them exclusive-or).
    void set_cell_height(int height) { cell_height_ = height; }
    int cell_height() const { return cell_height_; }
    void draw_cell(int row, int column, const Cell& cell) override;
    void scroll_cells(int lines, uint8_t attr, int top, int left, int bottom, int right, bool up) override;

private:
    struct Span {
        int left, right, y;
    };

    void reset_state();
    bool on_screen(int x, int y) const {
        return static_cast<unsigned>(x) < static_cast<unsigned>(width_) &&
               static_cast<unsigned>(y) < static_cast<unsigned>(height_);
    }
    void plot(int x, int y, int colour) {
        if (on_screen(x, y)) frame_[static_cast<size_t>(y) * width_ + x] = static_cast<uint8_t>(colour);
    }
    uint8_t fill_pixel_colour(int x, int y) const;
    void fill_span(int left, int right, int y);
    int bits_per_pixel() const { return colour_mask_ == 1 ? 1 : 4; }
    void draw_bitmap_text(int x, int y, std::string_view text);
    void draw_stroke_text(int x, int y, std::string_view text);
    int scale_x(int units) const;
    int scale_y(int units) const;

    Adapter adapter_;
    bool active_ = false;
    int driver_ = 0, mode_ = 0;
    int width_ = 0, height_ = 0;
    int colour_mask_ = 15;
    std::vector<uint8_t> frame_;
    std::vector<uint8_t> fill_mark_;  // flood fill's visited pixels
    std::vector<Span> fill_stack_;
    std::array<uint8_t, 16> palette_{};
    std::array<Rgb6, 256> dac_{};
    int bk_color_ = 0;
    int colour_ = 15;
    int fill_style_ = kSolidFill;
    int fill_colour_ = 15;
    std::array<uint8_t, 8> fill_pattern_{};
    int cp_x_ = 0, cp_y_ = 0;
    ArcCoords arc_;
    int font_ = kDefaultFont, direction_ = kHorizontalDir, char_size_ = 1;
    int justify_h_ = kLeftText, justify_v_ = kTopText;
    int mult_x_ = 1, div_x_ = 1, mult_y_ = 1, div_y_ = 1;
    int cell_height_ = 8;
    uint64_t generation_ = 0;
};

}  // namespace vex::platform::graphics
