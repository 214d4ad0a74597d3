/*
 * Turns characters and key names into BIOS key values by way of fixed tables. The character table,
 * built at compile time, serves key_for_char, which works out control characters as Ctrl
 * combinations. key_for_name hands a single character to char_key, which applies the modifier, and
 * numbered function keys except F11 and F12 to function_key; other names are searched for in a
 * second table. Nothing is kept between calls, so their order does not matter.
 */
#include "platform/input/scan_codes.h"

#include <array>
#include <cctype>
#include <string>

namespace vex::platform {
namespace {

// A scan of 0 marks a character that has no key in the table.
struct CharKey {
    uint8_t scan = 0;
    bool shifted = false;
};

// The US keyboard: which key types each printable ASCII character.
constexpr std::array<CharKey, 128> build_char_keys() {
    std::array<CharKey, 128> t{};
    const auto put = [&t](char plain, char shifted, uint8_t scan) {
        t[static_cast<uint8_t>(plain)] = {scan, false};
        t[static_cast<uint8_t>(shifted)] = {scan, true};
    };
    put('1', '!', 0x02); put('2', '@', 0x03); put('3', '#', 0x04); put('4', '$', 0x05);
    put('5', '%', 0x06); put('6', '^', 0x07); put('7', '&', 0x08); put('8', '*', 0x09);
    put('9', '(', 0x0A); put('0', ')', 0x0B); put('-', '_', 0x0C); put('=', '+', 0x0D);
    put('[', '{', 0x1A); put(']', '}', 0x1B); put(';', ':', 0x27); put('\'', '"', 0x28);
    put('`', '~', 0x29); put('\\', '|', 0x2B); put(',', '<', 0x33); put('.', '>', 0x34);
    put('/', '?', 0x35);
    // Letters of a row have consecutive scan codes, so only the first of each row is given: 'd',
    // at index 2 of the second row, gets 0x1E + 2 = 0x20.
    const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const uint8_t starts[] = {0x10, 0x1E, 0x2C};
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; rows[r][i]; ++i) put(rows[r][i], static_cast<char>(rows[r][i] - 'a' + 'A'),
                                             static_cast<uint8_t>(starts[r] + i));
    }
    t[' '] = {0x39, false};
    return t;
}

constexpr std::array<CharKey, 128> kCharKeys = build_char_keys();

// Scan code of the key that types a letter.
uint8_t letter_scan(char letter) { return kCharKeys[static_cast<uint8_t>(std::tolower(letter))].scan; }

struct NamedKey {
    const char* name;
    uint16_t plain, shift, ctrl, alt;  // 0xFFFF: no such combination
};

constexpr uint16_t kNone = 0xFFFF;

// Names are in lower case because key_for_name folds its input before comparing. F11 and F12 are
// listed here as their codes do not run on from F10: plain F10 is 0x44, plain F11 0x85.
constexpr NamedKey kNamedKeys[] = {
    {"enter", 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {"esc", 0x011B, 0x011B, 0x011B, 0x0100},
    {"tab", 0x0F09, 0x0F00, 0x9400, 0xA500},
    {"backspace", 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {"space", 0x3920, 0x3920, 0x3920, 0x3920},
    {"up", 0x4800, 0x4800, 0x8D00, 0x9800},
    {"down", 0x5000, 0x5000, 0x9100, 0xA000},
    {"left", 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {"right", 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {"home", 0x4700, 0x4700, 0x7700, 0x9700},
    {"end", 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {"pgup", 0x4900, 0x4900, 0x8400, 0x9900},
    {"pgdn", 0x5100, 0x5100, 0x7600, 0xA100},
    {"ins", 0x5200, 0x5200, 0x9200, 0xA200},
    {"del", 0x5300, 0x5300, 0x9300, 0xA300},
    {"f11", 0x8500, 0x8700, 0x8900, 0x8B00},
    {"f12", 0x8600, 0x8800, 0x8A00, 0x8C00},
};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::optional<uint16_t> function_key(int n, KeyModifier mod) {
    if (n < 1 || n > 10) return std::nullopt;
    // Indexed by KeyModifier, so the order must match the enum. Each modifier has ten consecutive
    // codes: Ctrl+F3 is 0x5E + 2 = 0x60, giving 0x6000.
    static constexpr uint8_t kBase[] = {0x3B, 0x54, 0x5E, 0x68};  // plain, shift, ctrl, alt
    return key_value(static_cast<uint8_t>(kBase[static_cast<int>(mod)] + n - 1), 0);
}

std::optional<uint16_t> char_key(uint8_t ch, KeyModifier mod) {
    switch (mod) {
    case KeyModifier::None:
        return key_for_char(ch);
    case KeyModifier::Shift:
        if (std::isalpha(ch)) return key_for_char(static_cast<uint8_t>(std::toupper(ch)));
        return key_for_char(ch);
    case KeyModifier::Ctrl:
        // The low five bits of a letter are its control code: 'c' is 0x63, and 0x63 & 0x1F = 3, so
        // Ctrl+C gives 0x2E03.
        if (std::isalpha(ch)) return key_value(letter_scan(static_cast<char>(ch)), static_cast<uint8_t>(std::tolower(ch) & 0x1F));
        switch (ch) {
        case '[': return 0x1A1B;
        case ']': return 0x1B1D;
        case '\\': return 0x2B1C;
        case '-': return 0x0C1F;
        case '2': case '@': return 0x0300;
        case '6': case '^': return 0x071E;
        default: return std::nullopt;
        }
    case KeyModifier::Alt:
        if (std::isalpha(ch)) return key_value(letter_scan(static_cast<char>(ch)), 0);
        // With Alt the digit row has codes of its own: '1' gives 0x7800 and '9' 0x8000. These
        // tests must stay ahead of the general rule below, which would turn '1' into 0x0200.
        if (ch >= '1' && ch <= '9') return key_value(static_cast<uint8_t>(0x78 + ch - '1'), 0);
        if (ch == '0') return 0x8100;
        if (ch == '-') return 0x8200;
        if (ch == '=') return 0x8300;
        // Characters that need Shift are refused: '/' gives 0x3500, '?' nothing.
        if (ch < 128 && kCharKeys[ch].scan != 0 && !kCharKeys[ch].shifted) return key_value(kCharKeys[ch].scan, 0);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

uint16_t key_for_char(uint8_t ch) {
    if (ch < 128 && kCharKeys[ch].scan != 0) return key_value(kCharKeys[ch].scan, ch);
    // These cases must come before the Ctrl+letter rule, which would make 8 Ctrl+H (0x2308)
    // instead of Backspace. Codes 28 to 31 give the same values as the Ctrl cases in char_key.
    switch (ch) {
    case 0: return 0x0300;
    case 8: return keys::kBackspace;
    case 9: return keys::kTab;
    case 10: return 0x1C0A;
    case 13: return keys::kEnter;
    case 27: return keys::kEsc;
    case 28: return 0x2B1C;
    case 29: return 0x1B1D;
    case 30: return 0x071E;
    case 31: return 0x0C1F;
    case 127: return 0x0E7F;
    default: break;
    }
    if (ch >= 1 && ch <= 26) return key_value(letter_scan(static_cast<char>('a' + ch - 1)), ch);
    return key_value(0, ch);
}

std::optional<uint16_t> key_for_name(std::string_view name, KeyModifier mod) {
    // Taken before the case is folded, so "A" gives 0x1E41 and "a" 0x1E61; a lone "f" is the
    // letter.
    if (name.size() == 1) return char_key(static_cast<uint8_t>(name[0]), mod);
    const std::string n = lower(name);
    if (n.size() >= 2 && n[0] == 'f' && std::isdigit(static_cast<unsigned char>(n[1]))) {
        if (n == "f11" || n == "f12") {
            // in the table below
        } else {
            int num = 0;
            for (size_t i = 1; i < n.size(); ++i) {
                if (!std::isdigit(static_cast<unsigned char>(n[i]))) return std::nullopt;
                num = num * 10 + (n[i] - '0');
                // Stops a long run of digits before num can overflow; function_key refuses the
                // rest above 10.
                if (num > 99) return std::nullopt;
            }
            return function_key(num, mod);
        }
    }
    for (const NamedKey& k : kNamedKeys) {
        if (n != k.name) continue;
        // In the order of KeyModifier, whose value is the index.
        const uint16_t forms[] = {k.plain, k.shift, k.ctrl, k.alt};
        const uint16_t v = forms[static_cast<int>(mod)];
        if (v == kNone) return std::nullopt;
        return v;
    }
    return std::nullopt;
}

}  // namespace vex::platform
