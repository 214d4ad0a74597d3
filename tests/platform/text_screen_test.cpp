/*
 * Checks a grid of 25 rows by 80 columns of text cells, a character and an attribute in each,
 * through scrolls, rectangle copies, cursor moves and character output. A test starts with a new
 * screen, fills it through put or the screen's own writes, changes it, and reads whole rows or
 * single cells back. Rows are compared without their trailing blanks, so a cleared row reads as an
 * empty string and the attribute it was filled with has to be checked on a cell.
 */
#include "platform/video/text_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace vex::platform {
namespace {

std::string row(const TextScreen& s, int r) {
    std::string t = s.row_bytes(r);
    // An all-blank row makes find_last_not_of return npos, and npos + 1 wraps to 0, so the result
    // is an empty string.
    return t.substr(0, t.find_last_not_of(' ') + 1);
}

void put(TextScreen& s, int r, int c, const std::string& text, uint8_t attr = 7) {
    for (size_t i = 0; i < text.size(); ++i) s.set_cell(r, c + static_cast<int>(i), Cell{static_cast<uint8_t>(text[i]), attr});
}

TEST(TextScreen, FullWidthScrollMovesRowsAndFillsTheNewLine) {
    TextScreen s;
    for (int r = 0; r < 25; ++r) put(s, r, 0, "row" + std::to_string(r));
    s.scroll_up(1, 0x1F, 1, 0, 24, 79);  // below a one-line menu bar
    EXPECT_EQ(row(s, 0), "row0");
    EXPECT_EQ(row(s, 1), "row2");
    EXPECT_EQ(row(s, 23), "row24");
    EXPECT_EQ(row(s, 24), "");
    EXPECT_EQ(s.cell(24, 5).attr, 0x1F);
    // Rows 0 to 2 now hold row0, row2 and row3; two lines down, row0 lands on row 2 and row2 on
    // row 3.
    s.scroll_down(2, 0x07, 0, 0, 24, 79);
    EXPECT_EQ(row(s, 0), "");
    EXPECT_EQ(row(s, 2), "row0");
    EXPECT_EQ(row(s, 3), "row2");
}

TEST(TextScreen, PartialWindowScrollLeavesTheRestAlone) {
    TextScreen s;
    for (int r = 0; r < 5; ++r) put(s, r, 0, "ABCDEFGHIJ" + std::to_string(r));
    s.scroll_up(1, 0x70, 1, 2, 3, 5);
    EXPECT_EQ(row(s, 0), "ABCDEFGHIJ0");
    EXPECT_EQ(row(s, 1), "ABCDEFGHIJ1");  // columns 2..5 took row 2's, which are the same letters
    EXPECT_EQ(s.cell(3, 2).ch, ' ');
    EXPECT_EQ(s.cell(3, 2).attr, 0x70);
    EXPECT_EQ(s.cell(3, 6).ch, 'G');
    EXPECT_EQ(row(s, 4), "ABCDEFGHIJ4");
}

TEST(TextScreen, ZeroLinesClearsAndCornersAreClamped) {
    TextScreen s;
    put(s, 0, 0, "menu");
    put(s, 10, 10, "text");
    s.scroll_up(0, 0x17, 1, 0, 25, 80);  // one past the last row and column, as the clear uses it
    EXPECT_EQ(row(s, 0), "menu");
    EXPECT_EQ(row(s, 10), "");
    EXPECT_EQ(s.cell(24, 79).attr, 0x17);
}

TEST(TextScreen, WritesStayOnTheScreen) {
    TextScreen s;
    s.set_cursor(-1, 200);
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_column(), 79);
    s.set_cursor(24, 78);
    s.write_char_attr('x', 7, 10);  // runs off the end: stops at the last cell
    EXPECT_EQ(s.cell(24, 79).ch, 'x');
    EXPECT_EQ(s.cursor_column(), 78);  // service 9 leaves the cursor
    Cell buf[6];
    // Clipped to rows 23..24 and columns 78..79: four cells, which fit in buf.
    EXPECT_EQ(s.read_rect(23, 78, 30, 90, buf), 4);
}

TEST(TextScreen, RectangleRoundTrip) {
    TextScreen s;
    put(s, 5, 10, "hello", 0x1E);
    put(s, 6, 10, "world", 0x2F);
    Cell saved[10];
    ASSERT_EQ(s.read_rect(5, 10, 6, 14, saved), 10);
    s.scroll_up(0, 7, 0, 0, 24, 79);
    ASSERT_EQ(s.write_rect(20, 0, 21, 4, saved), 10);
    EXPECT_EQ(row(s, 20), "hello");
    EXPECT_EQ(row(s, 21), "world");
    EXPECT_EQ(s.cell(21, 0).attr, 0x2F);
}

TEST(TextScreen, TeletypeScrollsAtTheEnd) {
    TextScreen s;
    s.set_cursor(24, 0);
    // The line feed comes on the bottom row, so it scrolls: "last" moves up to row 23 and "next"
    // lands on row 24.
    for (char c : std::string("last\r\nnext")) s.teletype(static_cast<uint8_t>(c));
    EXPECT_EQ(row(s, 23), "last");
    EXPECT_EQ(row(s, 24), "next");
    EXPECT_TRUE(s.teletype(7));
}

TEST(TextScreen, ScrollIsCheapPerLine) {
    TextScreen s;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200000; ++i) {
        s.set_cursor(24, 0);
        s.write_char_attr(static_cast<uint8_t>('0' + i % 10), 7, 1);
        s.scroll_up(1, 7, 0, 0, 24, 79);
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // The last pass has i = 199999, so it writes '9' and its scroll leaves that on row 23.
    EXPECT_EQ(s.cell(23, 0).ch, '9');
    EXPECT_LT(ms, 2000);
}

}  // namespace
}  // namespace vex::platform
