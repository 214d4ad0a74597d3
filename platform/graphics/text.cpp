// Text of the graphics library: the 8x8 bitmap font (font 0) scaled by the
// character size, and the stroked fonts scaled by the character size or the
// user size.
//
// A stroked font's height is from the top of its capitals to the foot of its
// descenders; vertical centring puts the middle of the capitals on y, so a
// line of text drawn centred a quarter cell below the cell's top fits in it.
#include <algorithm>
#include <cmath>

#include "platform/fonts/rom_fonts.h"
#include "platform/graphics/graphics_library.h"
#include "platform/graphics/stroke_fonts.h"

namespace vex::platform::graphics {
namespace {

const StrokeFont* stroke_font(int font) {
    return font >= 1 && font <= kStrokeFontCount ? &kStrokeFonts[font - 1] : nullptr;
}

// Characters the stroked fonts lack are drawn as a question mark.
const StrokeGlyph& glyph_of(const StrokeFont& f, uint8_t ch) {
    return f.glyphs[(ch >= 32 && ch < 128) ? ch - 32 : '?' - 32];
}

int bitmap_scale(int char_size) { return std::clamp(char_size, 1, 10); }

}  // namespace

void GraphicsLibrary::set_text_style(int font, int direction, int char_size) {
    font_ = (font >= 0 && font <= kStrokeFontCount) ? font : kDefaultFont;
    direction_ = direction == kVerticalDir ? kVerticalDir : kHorizontalDir;
    char_size_ = std::clamp(char_size, 0, 10);
}

void GraphicsLibrary::set_text_justify(int horizontal, int vertical) {
    justify_h_ = std::clamp(horizontal, 0, 2);
    justify_v_ = std::clamp(vertical, 0, 2);
}

void GraphicsLibrary::set_user_char_size(int mult_x, int div_x, int mult_y, int div_y) {
    // A zero divisor or factor would make text vanish or divide by zero; take 1 for it.
    mult_x_ = mult_x > 0 ? mult_x : 1;
    div_x_ = div_x > 0 ? div_x : 1;
    mult_y_ = mult_y > 0 ? mult_y : 1;
    div_y_ = div_y > 0 ? div_y : 1;
}

// Font units to pixels: the user size, or size 4 as the font's own size.
int GraphicsLibrary::scale_x(int units) const {
    const int64_t v = char_size_ == kUserCharSize ? static_cast<int64_t>(units) * mult_x_ / div_x_
                                                  : static_cast<int64_t>(units) * char_size_ / 4;
    return static_cast<int>(std::clamp<int64_t>(v, -(1 << 20), 1 << 20));
}

int GraphicsLibrary::scale_y(int units) const {
    const int64_t v = char_size_ == kUserCharSize ? static_cast<int64_t>(units) * mult_y_ / div_y_
                                                  : static_cast<int64_t>(units) * char_size_ / 4;
    return static_cast<int>(std::clamp<int64_t>(v, -(1 << 20), 1 << 20));
}

int GraphicsLibrary::text_width(std::string_view text) const {
    const StrokeFont* f = stroke_font(font_);
    if (!f) return static_cast<int>(std::min<size_t>(text.size(), 1 << 16)) * 8 * bitmap_scale(char_size_);
    int64_t units = 0;
    for (char c : text) {
        const StrokeGlyph& g = glyph_of(*f, static_cast<uint8_t>(c));
        units += g.right - g.left;
    }
    return scale_x(static_cast<int>(std::min<int64_t>(units, 1 << 24)));
}

int GraphicsLibrary::text_height(std::string_view) const {
    const StrokeFont* f = stroke_font(font_);
    if (!f) return 8 * bitmap_scale(char_size_);
    return scale_y(f->descender - f->cap_top);
}

void GraphicsLibrary::out_text(std::string_view text) {
    out_text_xy(cp_x_, cp_y_, text);
    if (direction_ == kHorizontalDir && justify_h_ == kLeftText) cp_x_ += text_width(text);
}

void GraphicsLibrary::out_text_xy(int x, int y, std::string_view text) {
    if (!active_ || text.empty()) return;
    if (stroke_font(font_)) {
        draw_stroke_text(x, y, text);
    } else {
        draw_bitmap_text(x, y, text);
    }
    ++generation_;
}

void GraphicsLibrary::draw_bitmap_text(int x, int y, std::string_view text) {
    const int n = bitmap_scale(char_size_);
    const int w = text_width(text), h = 8 * n;
    const bool vertical = direction_ == kVerticalDir;
    // Along and across the writing direction.
    const int along = justify_h_ == kCentreText ? w / 2 : justify_h_ == kRightText ? w : 0;
    const int across = justify_v_ == kVCentreText ? h / 2 : justify_v_ == kBottomText ? h : 0;
    const auto colour = static_cast<uint8_t>(colour_);
    int pen = 0;
    for (char c : text) {
        const auto code = static_cast<uint8_t>(c);
        for (int gy = 0; gy < 8; ++gy) {
            const uint8_t bits = fonts::kRom8x8[code * 8 + gy];
            for (int gx = 0; gx < 8; ++gx) {
                if (!(bits & (0x80 >> gx))) continue;
                for (int i = 0; i < n; ++i) {
                    for (int j = 0; j < n; ++j) {
                        const int u = pen + gx * n + i - along, v = gy * n + j - across;
                        // Vertical text runs upwards, turned a quarter turn to the left.
                        if (vertical) plot(x + v, y - u, colour);
                        else plot(x + u, y + v, colour);
                    }
                }
            }
        }
        pen += 8 * n;
        if (pen > (1 << 20)) break;
    }
}

void GraphicsLibrary::draw_stroke_text(int x, int y, std::string_view text) {
    const StrokeFont& f = *stroke_font(font_);
    const int w = text_width(text);
    const int cap = scale_y(f.baseline - f.cap_top), h = text_height(text);
    const int along = justify_h_ == kCentreText ? w / 2 : justify_h_ == kRightText ? w : 0;
    // Offset from y to the top of the capitals.
    const int across = justify_v_ == kVCentreText ? cap / 2 : justify_v_ == kBottomText ? h : 0;
    const bool vertical = direction_ == kVerticalDir;
    const auto to_screen = [&](int64_t u_units, int v_units, int& sx, int& sy) {
        const int u = scale_x(static_cast<int>(u_units)) - along;
        const int v = scale_y(v_units) - across;
        if (vertical) {
            sx = x + v;
            sy = y - u;
        } else {
            sx = x + u;
            sy = y + v;
        }
    };
    int64_t pen = 0;  // font units along the line
    for (char c : text) {
        const StrokeGlyph& g = glyph_of(f, static_cast<uint8_t>(c));
        const int8_t* p = f.points + 2 * g.first;
        bool down = false;
        int last_x = 0, last_y = 0;
        for (int i = 0; i < g.count; ++i, p += 2) {
            if (p[0] == kPenUp) {
                down = false;
                continue;
            }
            int sx, sy;
            to_screen(pen + p[0] - g.left, p[1] - f.cap_top, sx, sy);
            if (down) line(last_x, last_y, sx, sy);
            last_x = sx;
            last_y = sy;
            down = true;
        }
        pen += g.right - g.left;
        if (pen > (1 << 24)) break;
    }
}

}  // namespace vex::platform::graphics
