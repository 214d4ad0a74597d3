// SDL's keys to PC key values, typed and pasted text to code page 437 keys,
// and the pace pasted keys reach the keyboard buffer at.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include "host/window/key_feeder.h"
#include "host/window/window_keys.h"

namespace vex::host {
namespace {

using Action = KeyDecision::Action;

TEST(WindowKeys, KeysTheProgramGets) {
    struct Case {
        SDL_Scancode sc;
        uint16_t mods;
        uint16_t key;
    } cases[] = {
        {SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C0D},
        {SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0x1C0D},
        {SDL_SCANCODE_RETURN, KMOD_LCTRL, 0x1C0A},
        {SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x011B},
        {SDL_SCANCODE_TAB, KMOD_NONE, 0x0F09},
        {SDL_SCANCODE_TAB, KMOD_LSHIFT, 0x0F00},
        {SDL_SCANCODE_BACKSPACE, KMOD_NONE, 0x0E08},
        {SDL_SCANCODE_UP, KMOD_NONE, 0x4800},
        {SDL_SCANCODE_LEFT, KMOD_RCTRL, 0x7300},
        {SDL_SCANCODE_HOME, KMOD_NONE, 0x4700},
        {SDL_SCANCODE_PAGEDOWN, KMOD_NONE, 0x5100},
        {SDL_SCANCODE_DELETE, KMOD_NONE, 0x5300},
        {SDL_SCANCODE_INSERT, KMOD_NONE, 0x5200},
        {SDL_SCANCODE_F1, KMOD_NONE, 0x3B00},
        {SDL_SCANCODE_F10, KMOD_NONE, 0x4400},
        {SDL_SCANCODE_F2, KMOD_LSHIFT, 0x5500},
        {SDL_SCANCODE_F3, KMOD_LCTRL, 0x6000},
        {SDL_SCANCODE_F4, KMOD_LALT, 0x6B00},
        {SDL_SCANCODE_F11, KMOD_NONE, 0x8500},
        {SDL_SCANCODE_F12, KMOD_LSHIFT, 0x8800},
        // Ctrl and Alt letters and digits come as keys, not text.
        {SDL_SCANCODE_A, KMOD_LCTRL, 0x1E01},
        {SDL_SCANCODE_Q, KMOD_RCTRL, 0x1011},
        {SDL_SCANCODE_X, KMOD_LALT, 0x2D00},
        {SDL_SCANCODE_1, KMOD_LALT, 0x7800},
        {SDL_SCANCODE_0, KMOD_LALT, 0x8100},
        {SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL, 0x1A1B},
        {SDL_SCANCODE_SPACE, KMOD_LCTRL, 0x3920},
        // The keypad without Num Lock is the cursor block.
        {SDL_SCANCODE_KP_8, KMOD_NONE, 0x4800},
        {SDL_SCANCODE_KP_1, KMOD_NONE, 0x4F00},
        {SDL_SCANCODE_KP_PERIOD, KMOD_NONE, 0x5300},
        {SDL_SCANCODE_KP_9, KMOD_LCTRL, 0x8400},
        // With Num Lock, Shift gives the cursor keys back.
        {SDL_SCANCODE_KP_4, static_cast<uint16_t>(KMOD_NUM | KMOD_LSHIFT), 0x4B00},
    };
    for (const Case& c : cases) {
        const KeyDecision d = decide_key(c.sc, c.mods);
        EXPECT_EQ(d.action, Action::Key) << SDL_GetScancodeName(c.sc) << " mods " << c.mods;
        EXPECT_EQ(d.key, c.key) << std::hex << SDL_GetScancodeName(c.sc) << " mods " << c.mods;
    }
}

TEST(WindowKeys, TextKeysWaitForTheirTextWithTheKeysScanCode) {
    struct Case {
        SDL_Scancode sc;
        uint16_t mods;
        uint8_t scan;
    } cases[] = {
        {SDL_SCANCODE_A, KMOD_NONE, 0x1E},
        {SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E},
        {SDL_SCANCODE_Z, KMOD_CAPS, 0x2C},
        {SDL_SCANCODE_1, KMOD_RSHIFT, 0x02},
        {SDL_SCANCODE_SPACE, KMOD_NONE, 0x39},
        // AltGr leaves the layout its characters.
        {SDL_SCANCODE_E, KMOD_RALT, 0x12},
        {SDL_SCANCODE_2, KMOD_RALT, 0x03},
        {SDL_SCANCODE_KP_7, KMOD_NUM, 0x47},
        {SDL_SCANCODE_KP_PLUS, KMOD_NONE, 0x4E},
    };
    for (const Case& c : cases) {
        const KeyDecision d = decide_key(c.sc, c.mods);
        EXPECT_EQ(d.action, Action::Text) << SDL_GetScancodeName(c.sc);
        EXPECT_EQ(d.scan, c.scan) << SDL_GetScancodeName(c.sc);
    }
}

TEST(WindowKeys, KeysTheWindowKeepsAndKeysTheProgramNeverSees) {
    EXPECT_EQ(decide_key(SDL_SCANCODE_RETURN, KMOD_LALT).action, Action::ToggleFullscreen);
    EXPECT_EQ(decide_key(SDL_SCANCODE_KP_ENTER, KMOD_RALT).action, Action::ToggleFullscreen);
    EXPECT_EQ(decide_key(SDL_SCANCODE_F12, KMOD_LALT).action, Action::Screenshot);
    EXPECT_EQ(decide_key(SDL_SCANCODE_V, KMOD_LCTRL | KMOD_LSHIFT).action, Action::Paste);
    EXPECT_EQ(decide_key(SDL_SCANCODE_C, KMOD_LCTRL).action, Action::Break);
    EXPECT_EQ(decide_key(SDL_SCANCODE_PAUSE, KMOD_RCTRL).action, Action::Break);
    // Plain Ctrl+V and Alt+F11 are the program's.
    EXPECT_EQ(decide_key(SDL_SCANCODE_V, KMOD_LCTRL).key, 0x2F16);
    EXPECT_EQ(decide_key(SDL_SCANCODE_F11, KMOD_LALT).key, 0x8B00);
    for (SDL_Scancode modifier : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LALT, SDL_SCANCODE_CAPSLOCK}) {
        EXPECT_EQ(decide_key(modifier, KMOD_NONE).action, Action::None) << SDL_GetScancodeName(modifier);
    }
    // Keypad 5 without Num Lock and Ctrl with a digit have no key on the PC.
    EXPECT_EQ(decide_key(SDL_SCANCODE_KP_5, KMOD_NONE).action, Action::None);
    EXPECT_EQ(decide_key(SDL_SCANCODE_3, KMOD_LCTRL).action, Action::None);
}

TEST(WindowKeys, TypedTextInCodePage437) {
    // The first character takes the scan code of the key that typed it.
    EXPECT_EQ(keys_for_text("a", 0x1E), (std::vector<uint16_t>{0x1E61}));
    EXPECT_EQ(keys_for_text("7", 0x47), (std::vector<uint16_t>{0x4737}));
    // Composed and AltGr characters: their code page 437 byte.
    EXPECT_EQ(keys_for_text("\xC3\xA9", 0x12), (std::vector<uint16_t>{0x1282}));  // é
    EXPECT_EQ(keys_for_text("\xC3\xA9", 0), (std::vector<uint16_t>{0x0082}));
    // More than one character (an input method): US scan codes after the first.
    EXPECT_EQ(keys_for_text("\xC3\xBC"
                            "b",
                            0x16),
              (std::vector<uint16_t>{0x1681, 0x3062}));  // üb
    // Characters code page 437 lacks, and malformed bytes, give nothing.
    EXPECT_TRUE(keys_for_text("\xE2\x82\xAC", 0x12).empty());  // €
    EXPECT_TRUE(keys_for_text("\xC3", 0x12).empty());
    EXPECT_EQ(keys_for_text("\xFF"
                            "x",
                            0),
              (std::vector<uint16_t>{0x2D78}));
}

TEST(WindowKeys, PastedTextTypesLinesAndTabs) {
    const std::vector<uint16_t> keys = keys_for_paste("a\r\nb\nc\rd\te\x01\xC2\xA3");
    EXPECT_EQ(keys, (std::vector<uint16_t>{0x1E61, 0x1C0D, 0x3062, 0x1C0D, 0x2E63, 0x1C0D, 0x2064, 0x0F09, 0x1265,
                                           0x009C}));  // £ is 9Ch
    EXPECT_EQ(keys_for_paste("\n\n"), (std::vector<uint16_t>{0x1C0D, 0x1C0D}));
}

TEST(WindowKeys, PastedKeysGoOneAtATimeIntoAnEmptyBuffer) {
    KeyFeeder feeder;
    platform::KeyQueue queue;
    std::vector<uint16_t> pasted(40);
    for (size_t i = 0; i < pasted.size(); ++i) pasted[i] = static_cast<uint16_t>(0x1E00 + i);
    feeder.paste(pasted);
    feeder.type(0x011B);
    // The typed key first; pasted ones wait until the buffer is empty.
    feeder.deliver(queue);
    EXPECT_EQ(queue.size(), 1);
    EXPECT_EQ(queue.read(), 0x011B);
    std::vector<uint16_t> got;
    while (feeder.pending()) {
        feeder.deliver(queue);
        feeder.deliver(queue);
        ASSERT_EQ(queue.size(), 1);
        got.push_back(queue.read());
    }
    EXPECT_EQ(got, pasted);
    // Typed keys fill the buffer to its 15 and keep the rest.
    for (int i = 0; i < 20; ++i) feeder.type(static_cast<uint16_t>(0x3000 + i));
    feeder.deliver(queue);
    EXPECT_TRUE(queue.full());
    EXPECT_TRUE(feeder.pending());
}

}  // namespace
}  // namespace vex::host
