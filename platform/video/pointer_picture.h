// The mouse pointer as the display shows it over the picture: in text mode
// the cell under it with the driver's masks applied, in graphics modes the
// driver's arrow.
#pragma once
#include "platform/input/mouse_driver.h"
#include "platform/video/display_picture.h"
#include "platform/video/text_screen.h"

namespace vex::platform {

// Text mode: the cell the pointer is on (driver units, 8 a cell), after the
// screen and cursor masks, for the text picture to draw.
Cell text_pointer_cell(const MouseDriver& mouse, const TextScreen& screen);

// Graphics modes: the arrow with its tip at the pointer, clipped to the picture.
void draw_graphics_pointer(const MouseDriver& mouse, DisplayPicture& picture);

}  // namespace vex::platform
