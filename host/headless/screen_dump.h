// Text dumps of the 80x25 text screen.
#pragma once
#include <string>

#include "platform/video/text_screen.h"

namespace vex::host {

// 25 lines of UTF-8, each glyph as the Unicode character of its code page 437
// meaning, trailing blanks removed, each line ended by "\n".
std::string screen_text_dump(const platform::TextScreen& screen);

// The attributes: 25 lines of 80 attribute bytes, each as two upper-case hex
// digits with no separator (160 characters), each line ended by "\n".
// Line r, characters 2c and 2c+1, are the attribute of row r, column c.
std::string screen_attribute_dump(const platform::TextScreen& screen);

}  // namespace vex::host
