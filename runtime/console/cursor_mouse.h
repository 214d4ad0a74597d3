// Cursor and mouse services other parts of the runtime share.
#pragma once
#include <cstdint>

namespace vex {
struct Runtime;
}

namespace vex::console {

// Non-zero: the normal cursor (scan lines 6 to 7) and the visible flag set;
// 0: hidden and the flag cleared.
void set_cursor_visibility(Runtime& rt, int16_t v);
void set_normal_cursor_shape(Runtime& rt);

// Clears the screen below the menu bar in the text attribute; cursor home.
void text_screen_clear(Runtime& rt);

// Resets the mouse driver for the current mode; true when a mouse is present.
bool mouse_reset(Runtime& rt);

}  // namespace vex::console
