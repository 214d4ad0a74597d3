// What the painter sends: the colour codes of the attributes, only changed
// cells after the first frame, and the cursor's shape and visibility.
#include <gtest/gtest.h>

#include "host/terminal/screen_painter.h"

namespace vex::host {
namespace {

using platform::Cell;
using platform::TextScreen;

size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

TEST(ScreenPainterTest, AttributesAsSgr) {
    const struct {
        uint8_t attr;
        BlinkMode mode;
        const char* sgr;
    } cases[] = {
        {0x07, BlinkMode::Blink, "\x1b[0;37;40m"},
        {0x1F, BlinkMode::Blink, "\x1b[0;97;44m"},           // bright white on blue
        {0x4E, BlinkMode::Blink, "\x1b[0;93;41m"},           // yellow (bright brown) on red
        {0x36, BlinkMode::Blink, "\x1b[0;33;46m"},           // brown on cyan
        {0x08, BlinkMode::Blink, "\x1b[0;90;40m"},           // dark grey
        {0xCE, BlinkMode::Blink, "\x1b[0;93;41;5m"},         // blinking
        {0xCE, BlinkMode::BrightBackground, "\x1b[0;93;101m"},  // bright red background
        {0x70, BlinkMode::BrightBackground, "\x1b[0;30;47m"},
    };
    for (const auto& c : cases) EXPECT_EQ(attribute_sgr(c.attr, c.mode), c.sgr) << std::hex << int(c.attr);
}

TEST(ScreenPainterTest, CursorShapes) {
    EXPECT_EQ(cursor_style(6, 7), 3);     // the normal underline
    EXPECT_EQ(cursor_style(11, 12), 3);   // monochrome underline
    EXPECT_EQ(cursor_style(0, 7), 1);     // full block
    EXPECT_EQ(cursor_style(4, 7), 1);     // half block
    EXPECT_EQ(cursor_style(0x20, 7), 0);  // hidden
    EXPECT_EQ(cursor_style(0x26, 7), 0);
}

TEST(ScreenPainterTest, AfterTheFirstFrameOnlyChangesAreSent) {
    TextScreen screen;
    ScreenPainter painter;
    std::string out;
    ASSERT_TRUE(painter.paint(screen, {}, out));
    EXPECT_EQ(out.rfind("\x1b[?25l\x1b[0m\x1b[2J", 0), 0u);  // clears first
    EXPECT_EQ(count(out, " ") - count(out, " q"), 80u * 25u);  // blanks, not the cursor-shape sequence

    out.clear();
    EXPECT_FALSE(painter.paint(screen, {}, out));  // nothing changed: nothing sent
    EXPECT_TRUE(out.empty());

    screen.set_cell(10, 20, Cell{0xC9, 0x1F});  // ╔ in bright white on blue
    screen.set_cell(10, 21, Cell{0xCD, 0x1F});  // ═ beside it: no move between them
    screen.set_cursor(3, 4);
    ASSERT_TRUE(painter.paint(screen, {}, out));
    EXPECT_EQ(out, "\x1b[?25l\x1b[11;21H\x1b[0;97;44m\xe2\x95\x94\xe2\x95\x90\x1b[4;5H\x1b[?25h");

    // The cursor alone: moved, with no cell sent.
    out.clear();
    screen.set_cursor(24, 79);
    ASSERT_TRUE(painter.paint(screen, {}, out));
    EXPECT_EQ(out, "\x1b[25;80H");

    // Hidden, then shown as a block.
    out.clear();
    screen.set_cursor_shape(0x20, 7);
    painter.paint(screen, {}, out);
    EXPECT_EQ(out, "\x1b[?25l");
    out.clear();
    screen.set_cursor_shape(0, 7);
    painter.paint(screen, {}, out);
    EXPECT_EQ(out, "\x1b[1 q\x1b[?25h");  // the terminal's cursor is still in place

    // After invalidate() everything is sent again.
    out.clear();
    painter.invalidate();
    painter.paint(screen, {}, out);
    EXPECT_EQ(count(out, "\xe2\x95\x94"), 1u);
    EXPECT_EQ(count(out, " ") - count(out, " q"), 80u * 25u - 2);
}

TEST(ScreenPainterTest, PointerCellIsDrawnThroughTheMasks) {
    TextScreen screen;
    screen.set_cell(5, 6, Cell{'A', 0x1F});
    ScreenPainter painter;
    std::string out;
    painter.paint(screen, {}, out);
    PointerOverlay pointer{true, 5, 6, 0xFFFF, 0xFF00};
    out.clear();
    painter.paint(screen, pointer, out);
    EXPECT_NE(out.find("\x1b[6;7H\x1b[0;30;43;5mA"), std::string::npos) << out;  // 0x1F inverted: 0xE0
    // The pointer moves on: the cell comes back as it is.
    out.clear();
    pointer.column = 7;
    painter.paint(screen, pointer, out);
    EXPECT_NE(out.find("\x1b[6;7H\x1b[0;97;44mA"), std::string::npos) << out;
}

// The special glyphs: byte 0 as a blank, 0xFF as a no-break space, the
// control codes as their symbols.
TEST(ScreenPainterTest, CodePageGlyphsAsUtf8) {
    TextScreen screen;
    screen.set_cell(0, 0, Cell{0x01, 7});
    screen.set_cell(0, 1, Cell{0x00, 7});
    screen.set_cell(0, 2, Cell{0xFF, 7});
    screen.set_cell(0, 3, Cell{0x1A, 7});
    ScreenPainter painter;
    std::string out;
    painter.paint(screen, {}, out);
    EXPECT_NE(out.find("\xe2\x98\xba \xc2\xa0\xe2\x86\x92"), std::string::npos);
}

}  // namespace
}  // namespace vex::host
