// The pixel-mode fonts: the font-define and font-select statements and the
// functions that measure text in the current style.
#include <algorithm>
#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/functions/function_args.h"
#include "runtime/graphics/graphics_statements.h"
#include "runtime/graphics/graphics_text.h"

namespace vex::graphics {
namespace {

namespace lib = platform::graphics;

constexpr uint16_t kErrNotPixelMode = 1028;
constexpr uint16_t kErrFontNumber = 1030;
constexpr uint16_t kErrFontUndefined = 1031;

// The library font an entry asks for: a digit name picks the font of that
// number, "10" the tenth; any other name goes by the style word.
int library_font(const console::FontEntry& e) {
    // The tests run in order. A lone "1" is font 1, while 2 to 9 are judged by the first character
    // alone, so "25" picks font 2. "12" or an empty name falls through to the style word.
    const char* name = e.name;
    if (name[0] == '1' && name[1] == '\0') return 1;
    if (name[0] >= '2' && name[0] <= '9') return name[0] - '0';
    if (name[0] == '1' && name[1] == '0') return 10;
    return (e.style == 0 || e.style == 2) ? kTriplexFont : kSmallFont;
}

}  // namespace

void scale_font(lib::GraphicsLibrary& g, int width, int height) {
    // Back to 1:1 first, or the sizes measured next would include the previous scale. If "m" then
    // measures 12 and width is 8, the horizontal factor is 8/12; the floor of 1 keeps a zero
    // measurement out of the divisor.
    g.set_user_char_size(1, 1, 1, 1);
    const int ha = g.text_height("A"), wm = g.text_width("m");
    g.set_user_char_size(width, std::max(wm, 1), height, std::max(ha, 1));
}

void set_palette_entry(Runtime& rt, int n, uint32_t colour) {
    if (n < 0 || n > 255 || rt.palette_table.size() < 256u * 4) return;
    uint8_t* e = &rt.palette_table[static_cast<size_t>(n) * 4];
    // For example, 0x102030 is stored as the bytes 10, 20, 30, 00 in hex.
    e[0] = static_cast<uint8_t>(colour >> 16);
    e[1] = static_cast<uint8_t>(colour >> 8);
    e[2] = static_cast<uint8_t>(colour);
    e[3] = 0;
}

void stmt_font_define(Runtime& rt) {
    const int16_t k = arg_integer(rt);
    const int16_t h = arg_integer(rt);
    int16_t w = arg_integer(rt);
    // These ten operands are unused but must still be read, or the style and name would be taken
    // from the wrong positions.
    for (int i = 0; i < 10; ++i) arg_integer(rt);
    const int16_t style = arg_integer(rt);
    StrBuf name;
    arg_string(rt, name);
    // A zero width is derived from the height in whole numbers: 14 gives 9, 20 gives 10.
    if (w == 0) w = static_cast<int16_t>(h < 16 ? h * 2 / 3 : h / 2);
    console::DisplayState& d = rt.console.display;
    if (d.screen_mode < console::kPixelMode) runtime_error(rt, kErrNotPixelMode, "fonts are defined in pixel mode only");
    // Entry 0 is refused here because the screen-mode statement fills it with the default font.
    if (k <= 0 || k > d.max_font) runtime_error(rt, kErrFontNumber);
    console::FontEntry& e = d.fonts[static_cast<size_t>(k)];
    // The empty initialiser zeroes the name, so the shorter copy below always leaves a terminating
    // NUL.
    e = console::FontEntry{h, w, 0, style, {}};
    // Longer names are cut to the 19 characters an entry holds.
    const std::string_view text = name.view();
    std::memcpy(e.name, text.data(), std::min(text.size(), sizeof e.name - 1));
}

void stmt_font_select(Runtime& rt) {
    const int16_t k = arg_integer(rt);
    console::DisplayState& d = rt.console.display;
    if (k < 0 || k > d.max_font) runtime_error(rt, kErrFontNumber);
    const console::FontEntry& e = d.fonts[static_cast<size_t>(k)];
    // Height 0 marks an empty entry, so a font defined with height 0 also counts as undefined.
    if (e.height == 0) runtime_error(rt, kErrFontUndefined);
    select_font(rt, k);
}

void select_font(Runtime& rt, int k) {
    console::DisplayState& d = rt.console.display;
    if (k < 0 || k > d.max_font) return;
    const console::FontEntry& e = d.fonts[static_cast<size_t>(k)];
    if (e.height == 0) return;
    lib::GraphicsLibrary& g = rt.machine.graphics;
    // The style must be set before scaling, since scale_font measures whichever font is current.
    g.set_text_style(library_font(e), lib::kHorizontalDir, lib::kUserCharSize);
    g.set_text_justify(lib::kLeftText, lib::kVCentreText);
    scale_font(g, e.width, e.height);
    d.current_font = static_cast<int16_t>(k);
    // The cell size is measured back from the scaled font, not copied from the entry.
    d.cell_height = static_cast<int16_t>(g.text_height("A"));
    d.cell_width = static_cast<int16_t>(g.text_width("m"));
}

double fn_font_metric(Runtime& rt, StrBuf*) {
    const int32_t n = real_to_int32(functions::next_real(rt));
    const lib::GraphicsLibrary& g = rt.machine.graphics;
    switch (n) {
    case 1: return rt.console.display.cell_height;
    case 6: return g.text_width("a");
    case 7: return g.text_width("M");
    default: return 0;
    }
}

double fn_text_width(Runtime& rt, StrBuf*) {
    StrBuf text;
    functions::next_string(rt, text);
    std::string_view s = text.view();
    // Without a NUL, find returns npos and substr keeps the whole text.
    s = s.substr(0, s.find('\0'));
    return rt.machine.graphics.text_width(s);
}

}  // namespace vex::graphics
