// SDL's keys to the PC's: scancodes with their modifiers to BIOS key values,
// typed text to code page 437 keys, and the keys the window keeps for itself.
// Pure functions of SDL's codes, so they are checked without a display.
#pragma once
#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace vex::host {

struct KeyDecision {
    enum class Action {
        None,              // nothing reaches the program (a modifier, a combination the PC lacks)
        Key,               // `key` goes to the program
        Text,              // the key types text: the text event that follows brings the character
        Break,             // Ctrl-Break
        ToggleFullscreen,  // Alt+Enter
        Screenshot,        // Alt+F12
        Paste,             // Ctrl+Shift+V
    };
    Action action = Action::None;
    uint16_t key = 0;
    // The PC scan code of the physical key (Text: the character's scan code).
    uint8_t scan = 0;
};

// What a key press means. `mods` is SDL's modifier state (SDL_Keymod). The
// left Alt is the PC's Alt; the right Alt (AltGr) is left to the layout, so
// its characters come as text.
KeyDecision decide_key(SDL_Scancode scancode, uint16_t mods);

// The keys that typed text (UTF-8, from SDL's text input) gives the program:
// each character in code page 437, the first with `scan` (the key that typed
// it, 0 when unknown), the rest with the US keyboard's scan codes.
// Characters code page 437 lacks are dropped.
std::vector<uint16_t> keys_for_text(std::string_view utf8, uint8_t scan);

// The keys that type pasted text: code page 437 characters, each line end
// (CR LF, LF or CR) as Enter, tabs as Tab; other control characters and
// characters code page 437 lacks are dropped.
std::vector<uint16_t> keys_for_paste(std::string_view utf8);

}  // namespace vex::host
