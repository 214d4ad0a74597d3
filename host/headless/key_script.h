// Key scripts: what the headless front end types for the program.
//
// Characters type themselves (UTF-8, each as its code page 437 character; a
// line feed is Enter). Braces hold a named key or an action:
//   {Enter} {Esc} {Tab} {Backspace} {Del} {Ins} {Home} {End} {PgUp} {PgDn}
//   {Up} {Down} {Left} {Right} {F1}..{F12} {Space}
//   {Ctrl+X} {Alt+X} {Shift+X}   X a key name or a character
//   {Wait 500}        500 ms of the machine's clock pass
//   {WaitText text}   until the text appears on the screen
//   {Mouse 120 40}    pointer to driver position x 120, y 40 (8 units a cell in text mode)
//   {Click} {RightClick}  press a button; it is let go once the program has seen it
//   {Snap FILE}       a PNG of what the display shows now (as --dump-screen-png)
//   {Dump FILE}       the text screen now as UTF-8 lines (as --dump-screen)
//   {{                a literal brace
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vex::host {

struct ScriptAction {
    enum class Kind { Key, Wait, WaitText, Mouse, Press, Release, Snap, Dump };
    Kind kind = Kind::Key;
    uint16_t key = 0;      // Key
    uint32_t ms = 0;       // Wait
    std::string text;      // WaitText, code page 437 bytes; Snap and Dump: the file
    int x = 0, y = 0;      // Mouse
    uint16_t buttons = 0;  // Press, Release

    bool operator==(const ScriptAction&) const = default;
};

// Parses a script; false with `problem` naming the fault and its place.
bool parse_key_script(std::string_view script, std::vector<ScriptAction>& out, std::string& problem);

// Decodes one UTF-8 character at s[i] into a code page 437 byte; advances i.
// A byte that starts no valid sequence, or a character without a code page 437
// form, gives -1 (i then moves past one byte).
int next_cp437_char(std::string_view s, size_t& i);

}  // namespace vex::host
