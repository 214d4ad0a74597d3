// The screenshot key's file: the display's picture, pixel for pixel, as a
// PNG in the current directory.
#pragma once
#include <string>

#include "platform/video/display_picture.h"

namespace vex::host {

// Writes runvex-N.png with the first N from 1 that names no file yet; the
// name written, or empty with `problem` set.
std::string write_screenshot(const platform::DisplayPicture& picture, std::string& problem);

}  // namespace vex::host
