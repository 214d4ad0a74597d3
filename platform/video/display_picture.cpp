/*
 * Composes what the machine's display shows into one picture of RGB pixels. An active graphics
 * mode wins over the text screen, and the mouse pointer is drawn over the pixels in graphics but
 * swapped in as a changed cell in text.
 */
#include "platform/video/display_picture.h"

#include <array>

#include "platform/machine.h"
#include "platform/video/pointer_picture.h"
#include "platform/video/text_picture.h"

namespace vex::platform {
namespace {

void render_graphics(const graphics::GraphicsLibrary& g, DisplayPicture& out) {
    out.width = g.width();
    out.height = g.height();
    const size_t count = static_cast<size_t>(out.width) * out.height;
    out.pixels.resize(count);
    // Each colour number is resolved once, leaving a single table lookup per pixel.
    std::array<uint32_t, 256> shown{};
    for (int c = 0; c < 256; ++c) shown[c] = g.shown_rgb(c);
    const uint8_t* in = g.pixels();
    for (size_t i = 0; i < count; ++i) out.pixels[i] = shown[in[i]];
}

}  // namespace

void render_display(const Machine& machine, const PictureOptions& options, DisplayPicture& out) {
    const bool pointer = machine.mouse.pointer_visible();
    if (machine.graphics.active()) {
        render_graphics(machine.graphics, out);
        if (pointer) draw_graphics_pointer(machine.mouse, out);
        return;
    }
    if (!pointer) {
        render_text_screen(machine.screen, options, out);
        return;
    }
    // The text pointer is the cell under it shown through the driver's masks.
    TextScreen shown = machine.screen;
    // Mouse positions count 8 units to a cell, so x = 20 is column 2. The cell goes into a copy,
    // leaving the machine's own screen untouched.
    shown.set_cell(machine.mouse.y() / 8, machine.mouse.x() / 8, text_pointer_cell(machine.mouse, machine.screen));
    render_text_screen(shown, options, out);
}

// A change in any one part moves the sum, provided the counters only grow; compare it for equality
// with an earlier value.
uint64_t display_generation(const Machine& machine) {
    return machine.screen.generation() + machine.graphics.generation() + machine.mouse.generation();
}

}  // namespace vex::platform
