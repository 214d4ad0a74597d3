/*
 * Turns the text of a key script into a flat list of ScriptAction. parse_key_script walks the
 * bytes from left to right: a brace group goes to parse_braced, a line feed becomes Enter, and
 * other text passes through next_cp437_char to become keys. Actions are appended as they are met,
 * so after a failure `out` still holds those before the fault. Nothing is run here; files named in
 * a script are not opened and waits do not start.
 */
#include "host/headless/key_script.h"

#include <cctype>
#include <charconv>

#include "platform/cp437.h"
#include "platform/input/scan_codes.h"

namespace vex::host {
namespace {

using platform::KeyModifier;

// Used for action words and modifiers, which may be typed in either case. The cast matters because
// tolower is undefined for negative char values, which bytes above 127 can be.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Accepts blanks around the digits, so " 40 " gives 40. Signs, trailing letters and values above
// 4294967295 are refused.
bool parse_uint(std::string_view s, uint32_t& out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars stops at the first non-digit without an error, so "5x" is caught only by checking
    // that it reached the end.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

ScriptAction key_action(uint16_t key) {
    ScriptAction a;
    a.kind = ScriptAction::Kind::Key;
    a.key = key;
    return a;
}

// The inside of one pair of braces.
bool parse_braced(std::string_view body, std::vector<ScriptAction>& out, std::string& problem) {
    // Only the first space separates: "Wait 500" gives "wait" and "500", while later spaces stay
    // in `rest`, where a WaitText may need them. Without a space the whole body is the word.
    const size_t space = body.find(' ');
    const std::string word = lower(body.substr(0, space));
    const std::string_view rest = space == std::string_view::npos ? std::string_view{} : body.substr(space + 1);
    if (word == "wait") {
        ScriptAction a;
        a.kind = ScriptAction::Kind::Wait;
        if (!parse_uint(rest, a.ms)) {
            problem = "{Wait MS} needs a number of milliseconds";
            return false;
        }
        out.push_back(a);
        return true;
    }
    if (word == "waittext") {
        ScriptAction a;
        a.kind = ScriptAction::Kind::WaitText;
        for (size_t i = 0; i < rest.size();) {
            // Moves `i` on by itself, which is why the loop header has no step. The text is kept
            // as code page 437 bytes, so a two-byte UTF-8 character takes one byte here.
            const int c = next_cp437_char(rest, i);
            if (c < 0) {
                problem = "{WaitText} holds a character that code page 437 does not have";
                return false;
            }
            a.text.push_back(static_cast<char>(c));
        }
        if (a.text.empty()) {
            problem = "{WaitText TEXT} needs a text";
            return false;
        }
        out.push_back(a);
        return true;
    }
    if (word == "snap" || word == "dump") {
        if (rest.empty()) {
            problem = word == "snap" ? "{Snap FILE} needs a file name" : "{Dump FILE} needs a file name";
            return false;
        }
        ScriptAction a;
        a.kind = word == "snap" ? ScriptAction::Kind::Snap : ScriptAction::Kind::Dump;
        // The file name keeps its case and its UTF-8 bytes; it is not converted as the text of
        // WaitText is.
        a.text = std::string(rest);
        out.push_back(a);
        return true;
    }
    if (word == "mouse") {
        const size_t sep = rest.find(' ');
        uint32_t x = 0, y = 0;
        // parse_uint trims blanks, so "120  40" still gives 120 and 40. A coordinate of 32768 or
        // more fails with the same message as a missing one.
        if (sep == std::string_view::npos || !parse_uint(rest.substr(0, sep), x) || !parse_uint(rest.substr(sep + 1), y) ||
            x > 32767 || y > 32767) {
            problem = "{Mouse X Y} needs two numbers";
            return false;
        }
        ScriptAction a;
        a.kind = ScriptAction::Kind::Mouse;
        a.x = static_cast<int>(x);
        a.y = static_cast<int>(y);
        out.push_back(a);
        return true;
    }
    if (word == "click" || word == "rightclick") {
        if (!rest.empty()) {
            problem = "{Click} and {RightClick} take nothing";
            return false;
        }
        ScriptAction press;
        press.kind = ScriptAction::Kind::Press;
        press.buttons = word == "click" ? 1 : 2;
        // The release copies the press, so both carry the same button bit: 1 for Click, 2 for
        // RightClick.
        ScriptAction release = press;
        release.kind = ScriptAction::Kind::Release;
        out.push_back(press);
        out.push_back(release);
        return true;
    }
    // A key, maybe with one modifier: Ctrl+X, Alt+X, Shift+X.
    KeyModifier mod = KeyModifier::None;
    std::string_view name = body;
    const size_t plus = body.find('+');
    // A '+' splits only with something on both sides. {+} is looked up whole as a key name, and
    // {Ctrl++} splits at the first '+', leaving "+" as the key.
    if (plus != std::string_view::npos && plus > 0 && plus + 1 < body.size()) {
        const std::string m = lower(body.substr(0, plus));
        if (m == "ctrl") mod = KeyModifier::Ctrl;
        else if (m == "alt") mod = KeyModifier::Alt;
        else if (m == "shift") mod = KeyModifier::Shift;
        else {
            problem = "unknown modifier '" + std::string(body.substr(0, plus)) + "' (Ctrl, Alt or Shift)";
            return false;
        }
        name = body.substr(plus + 1);
    }
    if (const auto key = platform::key_for_name(name, mod)) {
        out.push_back(key_action(*key));
        return true;
    }
    problem = "unknown key {" + std::string(body) + "}";
    return false;
}

}  // namespace

// The caller must make sure that i < s.size(), as the first byte is read without a test.
int next_cp437_char(std::string_view s, size_t& i) {
    const auto b0 = static_cast<uint8_t>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // The lead byte tells the length of the sequence; 80 to BF hex are continuation bytes and
    // cannot start one, so they get 0.
    int len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return -1;
    }
    // The mask keeps the payload bits of the lead byte: 1F, 0F and 07 hex for lengths 2, 3 and 4.
    // For the bytes C3 A9 that is 3, and the loop makes 3 << 6 | 29 hex = E9 hex, which is é.
    char32_t cp = b0 & (0x3F >> (len - 1));
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<uint8_t>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            // Steps over the lead byte alone, so that decoding can go on at the byte that broke
            // the sequence.
            ++i;
            return -1;
        }
        cp = cp << 6 | (b & 0x3F);
    }
    i += static_cast<size_t>(len);
    return platform::unicode_to_cp437(cp);
}

bool parse_key_script(std::string_view script, std::vector<ScriptAction>& out, std::string& problem) {
    for (size_t i = 0; i < script.size();) {
        const char c = script[i];
        if (c == '{') {
            // Must come before the search for '}', or {{ would be read as the start of a group. A
            // '}' outside a group needs no doubling and types itself.
            if (i + 1 < script.size() && script[i + 1] == '{') {
                out.push_back(key_action(platform::key_for_char('{')));
                i += 2;
                continue;
            }
            // The first '}' ends the group, so a file name or a WaitText text cannot hold one.
            const size_t close = script.find('}', i + 1);
            if (close == std::string_view::npos) {
                problem = "a '{' at offset " + std::to_string(i) + " has no '}' (write {{ for a brace)";
                return false;
            }
            if (!parse_braced(script.substr(i + 1, close - i - 1), out, problem)) {
                problem += " at offset " + std::to_string(i);
                return false;
            }
            i = close + 1;
            continue;
        }
        if (c == '\r') {  // CR LF line ends of a keys file: the LF is the Enter
            ++i;
            continue;
        }
        if (c == '\n') {
            out.push_back(key_action(platform::keys::kEnter));
            ++i;
            continue;
        }
        // Kept for the message, since next_cp437_char moves `i` even when it fails.
        const size_t at = i;
        const int ch = next_cp437_char(script, i);
        if (ch < 0) {
            problem = "the character at offset " + std::to_string(at) + " has no code page 437 form";
            return false;
        }
        out.push_back(key_action(platform::key_for_char(static_cast<uint8_t>(ch))));
    }
    return true;
}

}  // namespace vex::host
