// The text screen drawn as a VGA text display: 80x25 cells of 9x16 pixels.
#pragma once
#include "platform/video/display_picture.h"
#include "platform/video/text_screen.h"

namespace vex::platform {

constexpr int kTextCellWidth = 9;
constexpr int kTextCellHeight = 16;

void render_text_screen(const TextScreen& screen, const PictureOptions& options, DisplayPicture& out);

}  // namespace vex::platform
