#include "platform/video/text_picture.h"

#include "platform/fonts/rom_fonts.h"
#include "platform/video/adapter_colours.h"

namespace vex::platform {
namespace {

// The adapter widens the line-drawing characters into the ninth column so
// that their lines join; every other glyph gets a blank ninth column.
bool repeats_ninth_column(uint8_t ch) { return ch >= 0xC0 && ch <= 0xDF; }

struct CursorRows {
    int first = 0, last = -1;  // inclusive; empty when last < first
};

// The cursor shape is given in the 8-line scan-line scale the programs use;
// the adapter stretches it to the 16-line cell, putting the underline cursor
// (lines 6-7) on lines 13-14 as the VGA's cursor emulation does.
CursorRows cursor_rows(const TextScreen& screen) {
    int start = screen.cursor_start() & 0x1F, end = screen.cursor_end() & 0x1F;
    if (start > end) return {};
    if (start < 8 && end < 8) {
        if (end == 7 && start >= 6) return {13, 14};
        return {start * 2, end * 2 + 1};
    }
    if (start > 15) return {};
    return {start, end > 15 ? 15 : end};
}

}  // namespace

void render_text_screen(const TextScreen& screen, const PictureOptions& options, DisplayPicture& out) {
    constexpr int kWidth = TextScreen::kColumns * kTextCellWidth;
    constexpr int kHeight = TextScreen::kRows * kTextCellHeight;
    out.width = kWidth;
    out.height = kHeight;
    out.pixels.resize(static_cast<size_t>(kWidth) * kHeight);

    for (int row = 0; row < TextScreen::kRows; ++row) {
        for (int column = 0; column < TextScreen::kColumns; ++column) {
            const Cell cell = screen.cell(row, column);
            int fg_index = cell.attr & 0x0F;
            int bg_index = (cell.attr >> 4) & 0x07;
            bool hide_glyph = false;
            if (cell.attr & 0x80) {
                if (options.bright_background) {
                    bg_index |= 0x08;
                } else {
                    hide_glyph = !options.blink_visible;
                }
            }
            const uint32_t fg = text_colour_rgb(fg_index), bg = text_colour_rgb(bg_index);
            const bool ninth = repeats_ninth_column(cell.ch);
            uint32_t* origin = out.pixels.data() + static_cast<size_t>(row) * kTextCellHeight * kWidth +
                               column * kTextCellWidth;
            for (int y = 0; y < kTextCellHeight; ++y) {
                const unsigned bits = hide_glyph ? 0u : fonts::kRom8x16[cell.ch * 16 + y];
                uint32_t* p = origin + static_cast<size_t>(y) * kWidth;
                for (int x = 0; x < 8; ++x) p[x] = (bits & (0x80u >> x)) ? fg : bg;
                p[8] = (ninth && (bits & 1u)) ? fg : bg;
            }
        }
    }

    if (!options.cursor_visible || screen.cursor_hidden()) return;
    const CursorRows rows = cursor_rows(screen);
    if (rows.last < rows.first) return;
    const Cell under = screen.cell(screen.cursor_row(), screen.cursor_column());
    const uint32_t colour = text_colour_rgb(under.attr & 0x0F);
    for (int y = rows.first; y <= rows.last; ++y) {
        uint32_t* p = out.pixels.data() +
                      static_cast<size_t>(screen.cursor_row() * kTextCellHeight + y) * kWidth +
                      screen.cursor_column() * kTextCellWidth;
        for (int x = 0; x < kTextCellWidth; ++x) p[x] = colour;
    }
}

}  // namespace vex::platform
