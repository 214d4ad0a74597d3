// PNG files of display pictures, through libpng.
#pragma once
#include <string>

#include "platform/video/display_picture.h"

namespace vex::platform {

// Writes the picture as a palette PNG (1 to 8 bits a pixel) when it has at
// most 256 colours, else as an 8-bit RGB PNG. False with `problem` set when the
// file cannot be written. With `create_new` a file that exists already (or a
// link in its place) is left alone: false, with errno EEXIST.
bool write_picture_png(const DisplayPicture& picture, const std::string& path, std::string& problem,
                       bool create_new = false);

}  // namespace vex::platform
