// What the display shows, as RGB pixels: the one picture every presenter
// (the window, the PNG dump, the screenshot key) is made from, so that they
// can never disagree.
//
// Text mode is drawn as a VGA text screen: 80x25 cells of 9x16 pixels
// (720x400), code page 437 from the ROM font, the ninth column repeated for
// the line-drawing characters C0h..DFh. A graphics mode is drawn at the mode's
// own size, one picture pixel per screen pixel, each in the colour the
// adapter shows for its colour number.
#pragma once
#include <cstdint>
#include <vector>

namespace vex::platform {

struct Machine;

struct DisplayPicture {
    int width = 0;
    int height = 0;
    // Row by row, top left first; each 0x00RRGGBB.
    std::vector<uint32_t> pixels;
};

struct PictureOptions {
    // Blinking text (attribute bit 7) is shown in this phase: visible when
    // true, drawn as its background when false.
    bool blink_visible = true;
    // The text cursor is drawn when true (and not hidden by its shape).
    bool cursor_visible = true;
    // Attribute bit 7 as a bright background instead of blinking text.
    bool bright_background = false;
};

// Fills `out` with what the machine's display shows now.
void render_display(const Machine& machine, const PictureOptions& options, DisplayPicture& out);

// Moves whenever anything `render_display` draws may have changed (text
// cells, cursor, mode, framebuffer, palettes, the mouse pointer); presenters
// redraw only when it moved.
uint64_t display_generation(const Machine& machine);

}  // namespace vex::platform
