#include "host/terminal/key_decoder.h"

#include <optional>

#include "host/headless/key_script.h"
#include "platform/input/scan_codes.h"

namespace vex::host {
namespace {

using platform::KeyModifier;

constexpr char kEsc = 0x1B;
// Longer than any sequence we know: bytes after that are not one.
constexpr size_t kMaxSequence = 32;

// The modifier of xterm's parameter (1 + bits: 1 Shift, 2 Alt, 4 Ctrl, 8
// Meta). The PC has one modifier per key value; Ctrl wins, then Alt.
KeyModifier xterm_modifier(int param, bool alt_prefix) {
    const int bits = param > 1 ? param - 1 : 0;
    if (bits & 4) return KeyModifier::Ctrl;
    if ((bits & 2) || (bits & 8) || alt_prefix) return KeyModifier::Alt;
    if (bits & 1) return KeyModifier::Shift;
    return KeyModifier::None;
}

bool named(const char* name, KeyModifier mod, TerminalEvent& ev) {
    const std::optional<uint16_t> k = platform::key_for_name(name, mod);
    if (!k) return false;
    ev = TerminalEvent{};
    ev.key = *k;
    return true;
}

void key_event(uint16_t key, TerminalEvent& ev) {
    ev = TerminalEvent{};
    ev.key = key;
}

// The key of a single byte below 128 (Alt when it came after ESC).
bool byte_key(uint8_t b, bool alt, TerminalEvent& ev) {
    const KeyModifier mod = alt ? KeyModifier::Alt : KeyModifier::None;
    switch (b) {
    case 0x0D: return named("enter", mod, ev);
    case 0x09: return named("tab", mod, ev);
    case 0x7F:
    case 0x08: return named("backspace", mod, ev);
    case 0x0A: key_event(0x1C0A, ev); return true;  // Ctrl+Enter types a line feed
    default: break;
    }
    if (b >= 1 && b <= 26) {
        if (alt) return named(std::string(1, static_cast<char>('a' + b - 1)).c_str(), KeyModifier::Alt, ev);
        key_event(platform::key_for_char(b), ev);
        return true;
    }
    if (b < 0x20) {
        key_event(platform::key_for_char(b), ev);
        return true;
    }
    if (alt) return named(std::string(1, static_cast<char>(b)).c_str(), KeyModifier::Alt, ev);
    key_event(platform::key_for_char(b), ev);
    return true;
}

// Name of the key of a VT220-style "CSI n ~" code.
const char* tilde_key(int code, bool& shifted) {
    shifted = false;
    switch (code) {
    case 1: case 7: return "home";
    case 2: return "ins";
    case 3: return "del";
    case 4: case 8: return "end";
    case 5: return "pgup";
    case 6: return "pgdn";
    case 11: return "f1";
    case 12: return "f2";
    case 13: return "f3";
    case 14: return "f4";
    case 15: return "f5";
    case 17: return "f6";
    case 18: return "f7";
    case 19: return "f8";
    case 20: return "f9";
    case 21: return "f10";
    case 23: return "f11";
    case 24: return "f12";
    default: break;
    }
    // F13 to F20 are how rxvt and the VT220 send Shift+F3 to Shift+F10.
    static const struct { int code; const char* name; } kShifted[] = {
        {25, "f3"}, {26, "f4"}, {28, "f5"}, {29, "f6"}, {31, "f7"}, {32, "f8"}, {33, "f9"}, {34, "f10"}};
    for (const auto& s : kShifted) {
        if (s.code == code) {
            shifted = true;
            return s.name;
        }
    }
    return nullptr;
}

// Name of the key of a letter final (CSI or SS3).
const char* letter_key(char final) {
    switch (final) {
    case 'A': return "up";
    case 'B': return "down";
    case 'C': return "right";
    case 'D': return "left";
    case 'H': return "home";
    case 'F': return "end";
    case 'P': return "f1";
    case 'Q': return "f2";
    case 'R': return "f3";
    case 'S': return "f4";
    default: return nullptr;
    }
}

// Up to two numeric parameters of "n;m" (missing ones are 1).
void read_params(std::string_view text, int& p0, int& p1) {
    int values[2] = {-1, -1};
    int index = 0;
    for (char c : text) {
        if (c == ';') {
            if (++index >= 2) break;
        } else if (c >= '0' && c <= '9') {
            int& v = values[index];
            if (v < 0) v = 0;
            if (v < 10000) v = v * 10 + (c - '0');
        }
    }
    p0 = values[0] < 0 ? 1 : values[0];
    p1 = values[1] < 0 ? 1 : values[1];
}

void mouse_event(int code, int column, int row, bool release, TerminalEvent& ev) {
    ev = TerminalEvent{};
    ev.kind = TerminalEvent::Kind::Mouse;
    ev.column = column;
    ev.row = row;
    if (code & 32) return;  // a move (with or without a button held)
    static constexpr uint16_t kButtonBit[4] = {1, 4, 2, 0};
    ev.button = kButtonBit[code & 3];
    ev.pressed = !release;
    if ((code & 3) == 3) {  // X10 release: which button is not said
        ev.button = 7;
        ev.pressed = false;
    }
}

}  // namespace

KeyDecoder::Parse KeyDecoder::parse_csi(std::string_view in, TerminalEvent& ev, size_t& used, bool alt) const {
    if (in.size() < 3) return Parse::Incomplete;
    if (in[2] == '[') {  // the Linux console's F1 to F5: ESC [ [ A..E
        if (in.size() < 4) return Parse::Incomplete;
        used = 4;
        if (in[3] < 'A' || in[3] > 'E') return Parse::Skip;
        const char* names[] = {"f1", "f2", "f3", "f4", "f5"};
        return named(names[in[3] - 'A'], alt ? KeyModifier::Alt : KeyModifier::None, ev) ? Parse::Event : Parse::Skip;
    }
    if (in[2] == 'M') {  // X10 mouse: three bytes, each 32 + value
        if (in.size() < 6) return Parse::Incomplete;
        used = 6;
        const int code = static_cast<uint8_t>(in[3]) - 32;
        if (code < 0 || (code & 64)) return Parse::Skip;
        mouse_event(code, static_cast<uint8_t>(in[4]) - 32, static_cast<uint8_t>(in[5]) - 32, false, ev);
        return Parse::Event;
    }
    size_t i = 2;
    while (i < in.size() && i < kMaxSequence) {
        const auto c = static_cast<uint8_t>(in[i]);
        if (c >= 0x30 && c <= 0x3F) {
            ++i;
            continue;
        }
        break;
    }
    if (i >= kMaxSequence) {
        used = 2;
        return Parse::Skip;
    }
    if (i >= in.size()) return Parse::Incomplete;
    const char final = in[i];
    used = i + 1;
    const std::string_view params = in.substr(2, i - 2);
    if (!params.empty() && params[0] == '<') {  // SGR mouse: ESC [ < b ; x ; y M/m
        if (final != 'M' && final != 'm') return Parse::Skip;
        int values[3] = {0, 0, 0};
        int index = 0;
        for (char c : params.substr(1)) {
            if (c == ';') {
                if (++index > 2) return Parse::Skip;
            } else if (c >= '0' && c <= '9') {
                if (values[index] < 100000) values[index] = values[index] * 10 + (c - '0');
            } else {
                return Parse::Skip;
            }
        }
        if (index != 2 || (values[0] & 64)) return Parse::Skip;  // the wheel moves no driver state
        mouse_event(values[0], values[1], values[2], final == 'm', ev);
        return Parse::Event;
    }
    const auto c = static_cast<uint8_t>(final);
    if (c < 0x24 || c > 0x7E) return Parse::Skip;  // intermediates: no key of ours has them
    int p0 = 1, p1 = 1;
    read_params(params, p0, p1);
    if (const char* name = letter_key(final)) return named(name, xterm_modifier(p1, alt), ev) ? Parse::Event : Parse::Skip;
    switch (final) {
    case 'Z':  // back tab
        key_event(0x0F00, ev);
        return Parse::Event;
    case 'a': case 'b': case 'c': case 'd': {  // rxvt: Shift with an arrow
        const char* names[] = {"up", "down", "right", "left"};
        return named(names[final - 'a'], alt ? KeyModifier::Alt : KeyModifier::Shift, ev) ? Parse::Event : Parse::Skip;
    }
    case '~': case '^': case '$': case '@': {
        bool shifted = false;
        const char* name = tilde_key(p0, shifted);
        if (!name) return Parse::Skip;  // bracketed paste marks, unknown keys
        KeyModifier mod = xterm_modifier(p1, alt);
        if (final == '^' || final == '@') mod = KeyModifier::Ctrl;  // rxvt's Ctrl forms
        if (final == '$' || (shifted && mod == KeyModifier::None)) mod = KeyModifier::Shift;
        return named(name, mod, ev) ? Parse::Event : Parse::Skip;
    }
    default:
        return Parse::Skip;  // focus reports and answers we did not ask for
    }
}

KeyDecoder::Parse KeyDecoder::parse_ss3(std::string_view in, TerminalEvent& ev, size_t& used, bool alt) const {
    size_t i = 2;
    int modifier = 1;
    while (i < in.size() && in[i] >= '0' && in[i] <= '9' && i < 6) modifier = in[i++] - '0';
    if (i >= in.size()) return Parse::Incomplete;
    const char final = in[i];
    used = i + 1;
    const KeyModifier mod = xterm_modifier(modifier, alt);
    if (const char* name = letter_key(final)) return named(name, mod, ev) ? Parse::Event : Parse::Skip;
    if (final == 'M') return named("enter", mod, ev) ? Parse::Event : Parse::Skip;  // keypad Enter
    if (final >= 'a' && final <= 'd') {  // rxvt: Ctrl with an arrow
        const char* names[] = {"up", "down", "right", "left"};
        return named(names[final - 'a'], KeyModifier::Ctrl, ev) ? Parse::Event : Parse::Skip;
    }
    if (final >= 'j' && final <= 'y') {  // the application keypad types its characters
        static constexpr char kKeypad[] = "*+,-./0123456789";
        key_event(platform::key_for_char(static_cast<uint8_t>(kKeypad[final - 'j'])), ev);
        return Parse::Event;
    }
    return Parse::Skip;
}

KeyDecoder::Parse KeyDecoder::parse(std::string_view in, TerminalEvent& ev, size_t& used, bool alt) const {
    const auto b = static_cast<uint8_t>(in[0]);
    if (b == kEsc) {
        if (in.size() == 1) {
            if (!flushing_) return Parse::Incomplete;
            used = 1;
            return named("esc", alt ? KeyModifier::Alt : KeyModifier::None, ev) ? Parse::Event : Parse::Skip;
        }
        if (in[1] == '[') return parse_csi(in, ev, used, alt);
        if (in[1] == 'O') return parse_ss3(in, ev, used, alt);
        if (alt) {  // ESC ESC ESC: the first is the Alt+Esc key
            used = 1;
            return named("esc", KeyModifier::Alt, ev) ? Parse::Event : Parse::Skip;
        }
        // ESC before a key: Alt with that key.
        size_t inner = 0;
        const Parse r = parse(in.substr(1), ev, inner, true);
        used = inner + 1;
        return r;
    }
    if (b == 0x03) {
        ev = TerminalEvent{};
        ev.kind = TerminalEvent::Kind::Break;
        used = 1;
        return Parse::Event;
    }
    if (b < 0x80) {
        used = 1;
        return byte_key(b, alt, ev) ? Parse::Event : Parse::Skip;
    }
    const size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (need > in.size()) return Parse::Incomplete;
    size_t i = 0;
    const int ch = next_cp437_char(in, i);
    used = i;
    if (ch < 0) return Parse::Skip;  // not UTF-8, or no code page 437 form
    // A character with no key of its own comes as the Alt+keypad entry gives it.
    key_event(platform::key_value(0, static_cast<uint8_t>(ch)), ev);
    return Parse::Event;
}

bool KeyDecoder::next(TerminalEvent& ev) {
    while (!pending_.empty()) {
        size_t used = 0;
        const Parse r = parse(pending_, ev, used, false);
        if (r == Parse::Incomplete) {
            if (!flushing_) return false;
            // Nothing more came: a leading ESC is the Esc key, and what follows
            // it is read on its own; a cut character is dropped.
            const bool esc = pending_[0] == kEsc;
            if (esc && pending_.size() == 2) {  // Alt+[ or Alt+O, not a sequence after all
                const bool ok = byte_key(static_cast<uint8_t>(pending_[1]), true, ev);
                pending_.erase(0, 2);
                if (ok) return true;
                continue;
            }
            pending_.erase(0, 1);
            if (esc && named("esc", KeyModifier::None, ev)) return true;
            continue;
        }
        pending_.erase(0, used);
        if (r == Parse::Event) return true;
    }
    flushing_ = false;
    return false;
}

}  // namespace vex::host
