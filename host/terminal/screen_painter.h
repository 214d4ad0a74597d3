// Turns the 80x25 text screen into ANSI/VT output: only the cells that differ
// from what the terminal already shows, then the hardware cursor (position,
// shape, visibility). The painter remembers what it sent, so it must see every
// byte it produced go out; invalidate() starts from an unknown terminal.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/video/text_screen.h"

namespace vex::host {

// How the attribute's bit 7 shows: as blinking text, or (for terminals
// without blink) as the bright half of the background colours.
enum class BlinkMode { Blink, BrightBackground };

// The SGR sequence for a PC attribute: 16 foreground colours (the bright ones
// as SGR 90-97), 8 background colours, and bit 7 as blink or bright background.
std::string attribute_sgr(uint8_t attr, BlinkMode blink);

// The mouse driver's text pointer drawn over one cell: (cell AND screen mask)
// XOR pointer mask, on the character-and-attribute word.
struct PointerOverlay {
    bool visible = false;
    int row = 0, column = 0;
    uint16_t screen_mask = 0xFFFF, cursor_mask = 0;
    bool operator==(const PointerOverlay&) const = default;
};

class ScreenPainter {
public:
    explicit ScreenPainter(BlinkMode blink = BlinkMode::Blink) : blink_(blink) { invalidate(); }

    // The terminal's contents are unknown (first paint, resize): the next
    // paint clears it and sends every cell.
    void invalidate() { valid_ = false; }

    // Appends to `out` what brings the terminal up to date. Returns false
    // when nothing had to be sent.
    bool paint(const platform::TextScreen& screen, const PointerOverlay& pointer, std::string& out);

private:
    struct CursorState {
        int row = -1, column = -1;
        int shape = -1;  // DECSCUSR number
        bool visible = false;
    };

    void move_to(int row, int column, std::string& out);

    BlinkMode blink_;
    bool valid_ = false;
    std::array<std::array<platform::Cell, platform::TextScreen::kColumns>, platform::TextScreen::kRows> shown_{};
    int attr_ = -1;                   // attribute of the last SGR sent; -1 unknown
    int term_row_ = -1, term_col_ = -1;  // where the terminal's cursor is; -1 unknown
    CursorState cursor_;
};

// The cursor shape of the BIOS start and end scan lines as a DECSCUSR number
// (1 blinking block, 3 blinking underline), or 0 for a hidden cursor.
int cursor_style(uint8_t start, uint8_t end);

}  // namespace vex::host
