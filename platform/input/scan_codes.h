// Key values of the PC keyboard as the BIOS reports them: scan code in the
// high byte, character code in the low byte (0 for extended keys).
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace vex::platform {

enum class KeyModifier { None, Shift, Ctrl, Alt };

constexpr uint16_t key_value(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>(scan << 8 | ch); }
constexpr uint8_t key_scan(uint16_t key) { return static_cast<uint8_t>(key >> 8); }
constexpr uint8_t key_char(uint16_t key) { return static_cast<uint8_t>(key & 0xFF); }

namespace keys {
constexpr uint16_t kEnter = key_value(0x1C, 13);
constexpr uint16_t kEsc = key_value(0x01, 27);
constexpr uint16_t kTab = key_value(0x0F, 9);
constexpr uint16_t kBackspace = key_value(0x0E, 8);
constexpr uint16_t kUp = key_value(0x48, 0);
constexpr uint16_t kDown = key_value(0x50, 0);
constexpr uint16_t kLeft = key_value(0x4B, 0);
constexpr uint16_t kRight = key_value(0x4D, 0);
constexpr uint16_t kHome = key_value(0x47, 0);
constexpr uint16_t kEnd = key_value(0x4F, 0);
constexpr uint16_t kPgUp = key_value(0x49, 0);
constexpr uint16_t kPgDn = key_value(0x51, 0);
constexpr uint16_t kIns = key_value(0x52, 0);
constexpr uint16_t kDel = key_value(0x53, 0);
constexpr uint16_t kF1 = key_value(0x3B, 0);
}  // namespace keys

// The key a US keyboard produces for a typed code page 437 character (its
// shifted or Ctrl form where that is how it is typed). Characters with no key
// of their own arrive with scan code 0, as the Alt+keypad entry gives them.
uint16_t key_for_char(uint8_t ch);

// A named key ("Enter", "Esc", "Tab", "Backspace", "Del", "Ins", "Home",
// "End", "PgUp", "PgDn", "Up", "Down", "Left", "Right", "F1".."F12", "Space")
// or a single printable character, in one of its modifier forms. Names are
// case-insensitive. nullopt: the combination does not exist on the keyboard.
std::optional<uint16_t> key_for_name(std::string_view name, KeyModifier mod = KeyModifier::None);

}  // namespace vex::platform
