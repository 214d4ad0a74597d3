// The keyboard as the runtime reads it: the BIOS primitives, the editor key
// wait and the line editor.
#pragma once
#include <array>
#include <cstdint>

namespace vex {
struct Runtime;
}

namespace vex::console {

// Key read: the next key removed, or 0 when none waits; never waits.
uint16_t key_read(Runtime& rt);
// Key peek: the next key left in place, or 0.
uint16_t key_peek(Runtime& rt);
// Whether a key waits.
bool key_waiting(Runtime& rt);

// The key function's read: a control click, a menu choice, or the next key
// of the keyboard; 0 when none. Never waits.
uint16_t next_key(Runtime& rt);

// Waits for a key the line editor acts on: a character, or the left arrow,
// right arrow or Delete (other extended keys are dropped). A key that belongs
// to a control, or a menu choice, gives 13 (Enter); a click on a control
// gives 10013. Ends the run when no key can ever come.
uint16_t editor_key_wait(Runtime& rt);

// The line buffer: 256 characters and a NUL.
using LineBuffer = std::array<uint8_t, 257>;

// Reads one line with echo and editing; string_target drops double quotes.
// Returns the length (the buffer is NUL-terminated).
uint16_t line_editor(Runtime& rt, LineBuffer& b, bool string_target);

// The run ends: the program waits for input that can never come.
[[noreturn]] void end_without_input(Runtime& rt);

}  // namespace vex::console
