// Colour helpers of the display: default colours and the text attribute.
#pragma once
#include <cstdint>

namespace vex {
struct Runtime;
}

namespace vex::console {

// The default colour of colour number n in a screen mode, as 0xBBGGRR.
uint32_t default_colour(int mode, int32_t n);

// Normalises foreground f and background b in place and returns the text
// attribute: blink * 128 + background * 16 + bright * 8 + foreground.
uint16_t attribute_from_colours(int screen_mode, int16_t& f, int16_t& b);

}  // namespace vex::console
