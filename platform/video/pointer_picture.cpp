/*
 * Shows the mouse pointer in two ways: as a changed character cell, returned and not stored, or as
 * arrow pixels written into the picture.
 */
#include "platform/video/pointer_picture.h"

#include <cstdint>

namespace vex::platform {
namespace {

// The arrow, 12 pixels wide and 19 high: '#' outline (black), 'o' body (white).
constexpr const char* kArrow[] = {
    "#           ", "##          ", "#o#         ", "#oo#        ", "#ooo#       ", "#oooo#      ",
    "#ooooo#     ", "#oooooo#    ", "#ooooooo#   ", "#oooooooo#  ", "#ooooooooo# ", "#oooooo#####",
    "#ooo#oo#    ", "#oo# #oo#   ", "#o#  #oo#   ", "##    #oo#  ", "      #oo#  ", "       #oo# ",
    "       ###  ",
};

}  // namespace

Cell text_pointer_cell(const MouseDriver& mouse, const TextScreen& screen) {
    const Cell under = screen.cell(mouse.y() / 8, mouse.x() / 8);
    // The masks work on one word, attribute high and character low. Character 41h in attribute 07h
    // is 0741h; screen mask 77FFh keeps it and cursor mask 7700h turns it into 7041h, the same
    // character in attribute 70h.
    const uint16_t word = static_cast<uint16_t>(under.attr << 8 | under.ch);
    const uint16_t shown = static_cast<uint16_t>((word & mouse.screen_mask()) ^ mouse.cursor_mask());
    return Cell{static_cast<uint8_t>(shown), static_cast<uint8_t>(shown >> 8)};
}

void draw_graphics_pointer(const MouseDriver& mouse, DisplayPicture& picture) {
    for (int row = 0; row < static_cast<int>(sizeof kArrow / sizeof kArrow[0]); ++row) {
        const int y = mouse.y() + row;
        if (y < 0 || y >= picture.height) continue;
        for (int column = 0; kArrow[row][column]; ++column) {
            const int x = mouse.x() + column;
            const char c = kArrow[row][column];
            // Clipping is per pixel, so an arrow partly off an edge still shows the rest.
            if (c == ' ' || x < 0 || x >= picture.width) continue;
            picture.pixels[static_cast<size_t>(y) * picture.width + x] = c == '#' ? 0x000000u : 0xFFFFFFu;
        }
    }
}

}  // namespace vex::platform
