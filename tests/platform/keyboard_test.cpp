/*
 * Checks the key queue, the key code lookups and the mouse driver state directly, without a
 * program or a screen. Key codes are 16-bit values that the lookups produce from a character or
 * from a key name with a modifier, and the queue holds values of the same width. Zero from the
 * queue means that no key is waiting. The mouse checks depend on order, since each call builds on
 * the state left by the one before.
 */
#include <gtest/gtest.h>

#include "platform/input/key_queue.h"
#include "platform/input/mouse_driver.h"
#include "platform/input/scan_codes.h"

namespace vex::platform {
namespace {

TEST(KeyQueue, HoldsFifteenKeysInOrder) {
    KeyQueue q;
    EXPECT_EQ(q.peek(), 0);
    EXPECT_EQ(q.read(), 0);
    for (int i = 1; i <= 15; ++i) EXPECT_TRUE(q.push(static_cast<uint16_t>(i)));
    // The sixteenth key is refused and the fifteen already held stay as they were, as the reads
    // below show. peek leaves the key in place, so the first read still gives 1.
    EXPECT_FALSE(q.push(99));
    EXPECT_EQ(q.peek(), 1);
    for (int i = 1; i <= 15; ++i) EXPECT_EQ(q.read(), i);
    EXPECT_FALSE(q.waiting());
    EXPECT_TRUE(q.push(7));  // wraps around the ring
    EXPECT_EQ(q.read(), 7);
}

// The low byte is the character and the high byte the key: 'a' and 'A' share 0x1E and differ in
// 0x61 and 0x41. Character 0x82 has no key of its own here and gets a zero high byte.
TEST(ScanCodes, TypedCharacters) {
    struct Case {
        uint8_t ch;
        uint16_t key;
    } cases[] = {
        {'a', 0x1E61}, {'A', 0x1E41}, {'z', 0x2C7A}, {'1', 0x0231}, {'!', 0x0221}, {'0', 0x0B30},
        {' ', 0x3920}, {'\r', 0x1C0D}, {27, 0x011B}, {8, 0x0E08},  {9, 0x0F09},  {',', 0x332C},
        {'"', 0x2822}, {'/', 0x352F}, {3, 0x2E03},   {0x82, 0x0082},
    };
    for (const Case& c : cases) EXPECT_EQ(key_for_char(c.ch), c.key) << int(c.ch);
}

// A modifier can change either half of the code: X with Ctrl is 0x2D18 and with Alt 0x2D00, while
// F1 goes from 0x3B00 to 0x5400 with Shift.
TEST(ScanCodes, NamedKeysAndModifiers) {
    struct Case {
        const char* name;
        KeyModifier mod;
        uint16_t key;
    } cases[] = {
        {"Enter", KeyModifier::None, 0x1C0D}, {"esc", KeyModifier::None, 0x011B},  {"F1", KeyModifier::None, 0x3B00},
        {"F10", KeyModifier::None, 0x4400},   {"F11", KeyModifier::None, 0x8500},  {"F12", KeyModifier::None, 0x8600},
        {"Up", KeyModifier::None, 0x4800},    {"Down", KeyModifier::None, 0x5000}, {"Left", KeyModifier::None, 0x4B00},
        {"Right", KeyModifier::None, 0x4D00}, {"Home", KeyModifier::None, 0x4700}, {"End", KeyModifier::None, 0x4F00},
        {"PgUp", KeyModifier::None, 0x4900},  {"PgDn", KeyModifier::None, 0x5100}, {"Ins", KeyModifier::None, 0x5200},
        {"Del", KeyModifier::None, 0x5300},   {"Tab", KeyModifier::Shift, 0x0F00}, {"F1", KeyModifier::Shift, 0x5400},
        {"F1", KeyModifier::Ctrl, 0x5E00},    {"F1", KeyModifier::Alt, 0x6800},    {"F12", KeyModifier::Alt, 0x8C00},
        {"X", KeyModifier::Ctrl, 0x2D18},     {"c", KeyModifier::Ctrl, 0x2E03},    {"x", KeyModifier::Alt, 0x2D00},
        {"1", KeyModifier::Alt, 0x7800},      {"Left", KeyModifier::Ctrl, 0x7300}, {"a", KeyModifier::Shift, 0x1E41},
    };
    for (const Case& c : cases) {
        const auto k = key_for_name(c.name, c.mod);
        // The result is empty for an unknown name, so it is checked before it is dereferenced.
        ASSERT_TRUE(k) << c.name;
        EXPECT_EQ(*k, c.key) << c.name << " " << static_cast<int>(c.mod);
    }
    EXPECT_FALSE(key_for_name("F13"));
    EXPECT_FALSE(key_for_name("Nope"));
    EXPECT_FALSE(key_for_name("!", KeyModifier::Ctrl));
}

TEST(MouseDriver, HideCountAndReset) {
    MouseDriver m;
    EXPECT_EQ(m.reset().status, 0);  // no driver installed
    m.installed = true;
    const auto r = m.reset();
    EXPECT_EQ(r.status, 0xFFFF);
    EXPECT_EQ(r.buttons, 2);
    EXPECT_FALSE(m.pointer_visible());
    m.show();
    EXPECT_TRUE(m.pointer_visible());
    m.show();  // a surplus show does nothing
    // One hide is enough although show was called twice, because the surplus show was not counted.
    m.hide();
    EXPECT_FALSE(m.pointer_visible());
    m.show();
    EXPECT_TRUE(m.pointer_visible());
    // Positions are held within the screen: 5000 becomes 639 and -3 becomes 0.
    m.move_to(5000, -3);
    EXPECT_EQ(m.state().x, 639);
    EXPECT_EQ(m.state().y, 0);
}

}  // namespace
}  // namespace vex::platform
