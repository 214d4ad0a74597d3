// The character writer's wrap and scroll rules, seen on the screen.
#include <gtest/gtest.h>

#include "console_run.h"
#include "runtime/console/character_writer.h"

namespace vex::test {
namespace {

// A bare runtime on a machine, for calling the writer directly.
struct Writer {
    platform::Machine machine;
    Runtime rt{machine};
    void text(const std::string& s) {
        for (char c : s) console::put_char(rt, static_cast<uint8_t>(c));
    }
    std::string row(int r) const {
        std::string t = machine.screen.row_bytes(r);
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
};

TEST(CharacterWriter, FullLineThenNewlineLeavesNoBlankLine) {
    Writer w;
    w.text(std::string(80, 'x'));
    EXPECT_EQ(w.rt.console.wrap, console::kWrapWrapped);
    EXPECT_EQ(w.machine.screen.cursor_row(), 1);
    w.text("\ry");
    EXPECT_EQ(w.row(1), "y");
}

TEST(CharacterWriter, BottomRightCellDefersTheScroll) {
    Writer w;
    w.text("top\r");
    w.machine.screen.set_cursor(24, 0);
    w.text(std::string(80, 'b'));
    EXPECT_EQ(w.rt.console.wrap, console::kWrapScrollPending);
    EXPECT_EQ(w.row(0), "top");  // nothing scrolled yet
    EXPECT_EQ(w.machine.screen.cursor_column(), 79);
    w.text("\r");                // the newline is absorbed by the one pending scroll
    EXPECT_EQ(w.row(0), "");
    EXPECT_EQ(w.row(23), std::string(80, 'b'));
    EXPECT_EQ(w.machine.screen.cursor_row(), 24);
    EXPECT_EQ(w.machine.screen.cursor_column(), 0);
    w.text("z");
    EXPECT_EQ(w.row(24), "z");
}

TEST(CharacterWriter, PendingScrollThenGlyph) {
    Writer w;
    w.machine.screen.set_cursor(24, 79);
    w.text("ab");
    EXPECT_EQ(w.row(23), std::string(79, ' ') + "a");
    EXPECT_EQ(w.row(24), "b");
}

TEST(CharacterWriter, ControlBytes) {
    Writer w;
    w.machine.screen.set_cursor(5, 5);
    w.text("ab\x1D" "c");  // 29: left
    EXPECT_EQ(w.row(5), "     ac");
    w.text("\x1E\x1E" "u");  // 30: up twice
    EXPECT_EQ(w.row(3), "       u");
    w.text("\x1F" "d");      // 31: down
    EXPECT_EQ(w.row(4), "        d");
    w.text("\x1C");          // 28: a blank glyph
    EXPECT_EQ(w.machine.screen.cursor_column(), 10);
    w.text("\x0B" "h");      // 11: home of the text area
    EXPECT_EQ(w.row(0), "h");
    w.text("\a");
    EXPECT_EQ(w.machine.bell.rings, 1u);
    w.text("\x08\x09");      // written as glyphs
    EXPECT_EQ(w.machine.screen.cell(0, 1).ch, 8);
    EXPECT_EQ(w.machine.screen.cell(0, 2).ch, 9);
    w.text("\x0C");          // 12: clears the text area
    EXPECT_EQ(w.row(0), "");
    EXPECT_EQ(w.row(5), "");
    EXPECT_EQ(w.machine.screen.cursor_row(), 0);
}

TEST(CharacterWriter, StaysInsideTheTextArea) {
    Writer w;
    auto& cs = w.rt.console;
    w.machine.screen.set_cursor(0, 0);
    w.text("outside");
    cs.area_left = 11;
    cs.area_right = 20;
    cs.area_top = 3;
    cs.area_bottom = 4;
    w.machine.screen.set_cursor(2, 10);
    w.text("0123456789ABCDEFGHIJKL");  // two lines of ten, then a scroll inside the area
    EXPECT_EQ(w.row(0), "outside");
    EXPECT_EQ(w.row(2), "          ABCDEFGHIJ");
    EXPECT_EQ(w.row(3), "          KL");
}

TEST(CharacterWriter, MirrorsGlyphsAndLineBreaks) {
    ConsoleRun run(R"(
    print.semi #"caf"
    print.semi fn:101(#130)
    print #""
    print #"x"
    end
)");
    EXPECT_EQ(run.mirrored, "caf\u00e9\nx\n");
}

}  // namespace
}  // namespace vex::test
