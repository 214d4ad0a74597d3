/*
 * Turns SDL key presses, typed text and pasted text into the 16-bit key values the program reads.
 * decide_key tries the window's own combinations first, then the keypad, the letters and the table
 * of other keys. A press it marks as Text carries only a scan code, which keys_for_text can later
 * join to the character that arrives. keys_for_text and keys_for_paste share one UTF-8 decoder and
 * drop the same characters, but differ over line ends and tabs.
 */
#include "host/window/window_keys.h"

#include <optional>

#include "platform/cp437.h"
#include "platform/input/scan_codes.h"

namespace vex::host {
namespace {

using platform::KeyModifier;

// A key of the PC keyboard: its scan code and either the name the key tables
// know it by, or (text keys) the character it types on a US keyboard.
struct PcKey {
    SDL_Scancode sdl;
    uint8_t scan;
    const char* name;  // named key, or nullptr
    char us_char;      // text key's unshifted character, or 0
};

// Searched from the top by SDL code, so a key needs a single row; scan codes may repeat, as 0x35
// does for both slash keys.
constexpr PcKey kPcKeys[] = {
    {SDL_SCANCODE_RETURN, 0x1C, "enter", 0},
    {SDL_SCANCODE_KP_ENTER, 0x1C, "enter", 0},
    {SDL_SCANCODE_ESCAPE, 0x01, "esc", 0},
    {SDL_SCANCODE_TAB, 0x0F, "tab", 0},
    {SDL_SCANCODE_BACKSPACE, 0x0E, "backspace", 0},
    {SDL_SCANCODE_UP, 0x48, "up", 0},
    {SDL_SCANCODE_DOWN, 0x50, "down", 0},
    {SDL_SCANCODE_LEFT, 0x4B, "left", 0},
    {SDL_SCANCODE_RIGHT, 0x4D, "right", 0},
    {SDL_SCANCODE_HOME, 0x47, "home", 0},
    {SDL_SCANCODE_END, 0x4F, "end", 0},
    {SDL_SCANCODE_PAGEUP, 0x49, "pgup", 0},
    {SDL_SCANCODE_PAGEDOWN, 0x51, "pgdn", 0},
    {SDL_SCANCODE_INSERT, 0x52, "ins", 0},
    {SDL_SCANCODE_DELETE, 0x53, "del", 0},
    {SDL_SCANCODE_F1, 0x3B, "f1", 0},
    {SDL_SCANCODE_F2, 0x3C, "f2", 0},
    {SDL_SCANCODE_F3, 0x3D, "f3", 0},
    {SDL_SCANCODE_F4, 0x3E, "f4", 0},
    {SDL_SCANCODE_F5, 0x3F, "f5", 0},
    {SDL_SCANCODE_F6, 0x40, "f6", 0},
    {SDL_SCANCODE_F7, 0x41, "f7", 0},
    {SDL_SCANCODE_F8, 0x42, "f8", 0},
    {SDL_SCANCODE_F9, 0x43, "f9", 0},
    {SDL_SCANCODE_F10, 0x44, "f10", 0},
    {SDL_SCANCODE_F11, 0x85, "f11", 0},
    {SDL_SCANCODE_F12, 0x86, "f12", 0},
    {SDL_SCANCODE_SPACE, 0x39, nullptr, ' '},
    {SDL_SCANCODE_1, 0x02, nullptr, '1'},
    {SDL_SCANCODE_2, 0x03, nullptr, '2'},
    {SDL_SCANCODE_3, 0x04, nullptr, '3'},
    {SDL_SCANCODE_4, 0x05, nullptr, '4'},
    {SDL_SCANCODE_5, 0x06, nullptr, '5'},
    {SDL_SCANCODE_6, 0x07, nullptr, '6'},
    {SDL_SCANCODE_7, 0x08, nullptr, '7'},
    {SDL_SCANCODE_8, 0x09, nullptr, '8'},
    {SDL_SCANCODE_9, 0x0A, nullptr, '9'},
    {SDL_SCANCODE_0, 0x0B, nullptr, '0'},
    {SDL_SCANCODE_MINUS, 0x0C, nullptr, '-'},
    {SDL_SCANCODE_EQUALS, 0x0D, nullptr, '='},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, nullptr, '['},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, nullptr, ']'},
    {SDL_SCANCODE_SEMICOLON, 0x27, nullptr, ';'},
    {SDL_SCANCODE_APOSTROPHE, 0x28, nullptr, '\''},
    {SDL_SCANCODE_GRAVE, 0x29, nullptr, '`'},
    {SDL_SCANCODE_BACKSLASH, 0x2B, nullptr, '\\'},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, nullptr, '\\'},
    {SDL_SCANCODE_COMMA, 0x33, nullptr, ','},
    {SDL_SCANCODE_PERIOD, 0x34, nullptr, '.'},
    {SDL_SCANCODE_SLASH, 0x35, nullptr, '/'},
    {SDL_SCANCODE_KP_PLUS, 0x4E, nullptr, '+'},
    {SDL_SCANCODE_KP_MINUS, 0x4A, nullptr, '-'},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, nullptr, '*'},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, nullptr, '/'},
};

// The keypad's digit keys: digits with Num Lock, cursor keys without.
struct KeypadKey {
    SDL_Scancode sdl;
    uint8_t scan;
    const char* name;  // the cursor key it is without Num Lock; nullptr: none (keypad 5)
};

constexpr KeypadKey kKeypad[] = {
    {SDL_SCANCODE_KP_0, 0x52, "ins"},   {SDL_SCANCODE_KP_1, 0x4F, "end"},      {SDL_SCANCODE_KP_2, 0x50, "down"},
    {SDL_SCANCODE_KP_3, 0x51, "pgdn"},  {SDL_SCANCODE_KP_4, 0x4B, "left"},     {SDL_SCANCODE_KP_5, 0x4C, nullptr},
    {SDL_SCANCODE_KP_6, 0x4D, "right"}, {SDL_SCANCODE_KP_7, 0x47, "home"},     {SDL_SCANCODE_KP_8, 0x48, "up"},
    {SDL_SCANCODE_KP_9, 0x49, "pgup"},  {SDL_SCANCODE_KP_PERIOD, 0x53, "del"},
};

// Reduces a combination to one modifier: left Alt beats Ctrl, and Ctrl beats Shift, so
// Ctrl+Shift+F1 is looked up as Ctrl+F1. Right Alt alone gives None.
KeyModifier modifier_of(uint16_t mods) {
    if (mods & KMOD_LALT) return KeyModifier::Alt;
    if (mods & KMOD_CTRL) return KeyModifier::Ctrl;
    if (mods & KMOD_SHIFT) return KeyModifier::Shift;
    return KeyModifier::None;
}

// The scan code is filled in even when the key table has no such combination; the action then
// stays None and the program gets no key.
KeyDecision named(const char* name, uint8_t scan, KeyModifier mod) {
    KeyDecision d;
    d.scan = scan;
    if (const std::optional<uint16_t> k = platform::key_for_name(name, mod)) {
        d.action = KeyDecision::Action::Key;
        d.key = *k;
    }
    return d;
}

// Decodes one UTF-8 sequence at `at`; malformed bytes give U+FFFD.
char32_t next_code_point(std::string_view s, size_t& at) {
    // char may be signed, and then 0xC3 would read as -61 and pass for ASCII below; the cast keeps
    // bytes in 0..255.
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    const uint8_t b = byte(at);
    int extra = 0;
    char32_t cp = 0;
    if (b < 0x80) {
        ++at;
        return b;
    }
    // The lead byte's high bits tell how many continuation bytes follow; its remaining bits are
    // the top of the code point.
    if ((b & 0xE0) == 0xC0) extra = 1, cp = b & 0x1F;
    else if ((b & 0xF0) == 0xE0) extra = 2, cp = b & 0x0F;
    else if ((b & 0xF8) == 0xF0) extra = 3, cp = b & 0x07;
    else {
        // A stray continuation byte, or 0xF8 and above, uses up one byte, so the callers' loops
        // still move forward.
        ++at;
        return 0xFFFD;
    }
    // at + extra is the index of the last byte needed. When it lies past the end, the rest of the
    // string is consumed as one U+FFFD.
    if (at + extra >= s.size()) {
        at = s.size();
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            // Stops on the offending byte, not after it, so that byte starts the next character:
            // 0xC3 followed by 'A' gives U+FFFD and then 'A'.
            at += i;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: 0xC3 0xA9 starts with 0x03, and 0x03 << 6 | 0x29
        // gives 0xE9.
        cp = cp << 6 | (byte(at + i) & 0x3F);
    }
    at += extra + 1;
    return cp;
}

}  // namespace

KeyDecision decide_key(SDL_Scancode sc, uint16_t mods) {
    using Action = KeyDecision::Action;
    // Either Alt key counts for the window's own combinations, while modifier_of sees the left one
    // alone.
    const bool alt = mods & KMOD_ALT;
    const bool ctrl = mods & KMOD_CTRL;
    const bool shift = mods & KMOD_SHIFT;
    // The window's combinations must be tested before the tables, which also hold Enter and F12
    // and would pass them on to the program.
    if (alt && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER)) return {Action::ToggleFullscreen, 0, 0x1C};
    if (alt && sc == SDL_SCANCODE_F12) return {Action::Screenshot, 0, 0x86};
    if (ctrl && shift && sc == SDL_SCANCODE_V) return {Action::Paste, 0, 0x2F};
    if (ctrl && (sc == SDL_SCANCODE_C || sc == SDL_SCANCODE_PAUSE || sc == SDL_SCANCODE_SCROLLLOCK)) {
        return {Action::Break, 0, sc == SDL_SCANCODE_C ? uint8_t{0x2E} : uint8_t{0x46}};
    }
    const KeyModifier mod = modifier_of(mods);
    for (const KeypadKey& k : kKeypad) {
        if (k.sdl != sc) continue;
        // Shift turns the keypad to cursor keys while Num Lock is on; with Num Lock off, Shift
        // does not bring the digits back.
        const bool digits = (mods & KMOD_NUM) && !shift;
        if (digits && mod != KeyModifier::Alt && mod != KeyModifier::Ctrl) return {Action::Text, 0, k.scan};
        if (!k.name) return {Action::None, 0, k.scan};
        // Shift is dropped from the lookup, so Shift with keypad 8 gives plain "up".
        return named(k.name, k.scan, mod == KeyModifier::Shift ? KeyModifier::None : mod);
    }
    // Letters, as the US layout places them.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        // Relies on SDL numbering A to Z without gaps, so letters need no rows in kPcKeys.
        const char letter = static_cast<char>('a' + (sc - SDL_SCANCODE_A));
        const uint8_t scan = platform::key_scan(platform::key_for_char(static_cast<uint8_t>(letter)));
        // With Alt or Ctrl the key is settled here by name; otherwise the text event decides,
        // since it knows the layout and the case.
        if (mod == KeyModifier::Alt || mod == KeyModifier::Ctrl)
            return named(std::string(1, letter).c_str(), scan, mod);
        return {Action::Text, 0, scan};
    }
    for (const PcKey& k : kPcKeys) {
        if (k.sdl != sc) continue;
        if (k.name) return named(k.name, k.scan, mod);
        if (mod == KeyModifier::Alt || mod == KeyModifier::Ctrl) {
            if (k.us_char == ' ') return named("space", k.scan, mod);
            // The keypad's operators: the keys of their own with Alt, nothing with Ctrl.
            if (sc == SDL_SCANCODE_KP_PLUS || sc == SDL_SCANCODE_KP_MINUS || sc == SDL_SCANCODE_KP_MULTIPLY ||
                sc == SDL_SCANCODE_KP_DIVIDE) {
                return {Action::None, 0, k.scan};
            }
            return named(std::string(1, k.us_char).c_str(), k.scan, mod);
        }
        return {Action::Text, 0, k.scan};
    }
    // A key found nowhere above, such as Shift itself, gives None with scan code 0.
    return {};
}

std::vector<uint16_t> keys_for_text(std::string_view utf8, uint8_t scan) {
    std::vector<uint16_t> out;
    size_t at = 0;
    while (at < utf8.size()) {
        const char32_t cp = next_code_point(utf8, at);
        if (cp < 0x20 || cp == 0x7F) continue;
        // Kept as an int because -1 means code page 437 has no such character; the test for values
        // below 0x20 drops that too.
        const int byte = platform::unicode_to_cp437(cp);
        // The glyphs of the control bytes would arrive as control keys.
        if (byte < 0x20 || byte == 0x7F) continue;
        const uint8_t ch = static_cast<uint8_t>(byte);
        // The test is on keys produced, not characters read: if the first character is dropped,
        // the next one that yields a key gets `scan`.
        out.push_back(out.empty() && scan ? platform::key_value(scan, ch) : platform::key_for_char(ch));
    }
    return out;
}

std::vector<uint16_t> keys_for_paste(std::string_view utf8) {
    std::vector<uint16_t> out;
    size_t at = 0;
    bool after_cr = false;
    while (at < utf8.size()) {
        const char32_t cp = next_code_point(utf8, at);
        const bool cr = cp == '\r';
        // The LF of a CR LF pair was already typed as Enter by its CR. Clearing the flag lets a
        // further LF count: CR LF LF gives two Enters.
        if (cp == '\n' && after_cr) {
            after_cr = false;
            continue;
        }
        after_cr = cr;
        if (cr || cp == '\n') {
            out.push_back(platform::keys::kEnter);
            continue;
        }
        if (cp == '\t') {
            out.push_back(platform::keys::kTab);
            continue;
        }
        if (cp < 0x20 || cp == 0x7F) continue;
        const int byte = platform::unicode_to_cp437(cp);
        if (byte >= 0x20 && byte != 0x7F) out.push_back(platform::key_for_char(static_cast<uint8_t>(byte)));
    }
    return out;
}

}  // namespace vex::host
