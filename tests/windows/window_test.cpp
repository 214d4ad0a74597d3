// Numbered windows over a full screen: the frame, the saved background put
// back cell by cell, selection and the errors.
#include <gtest/gtest.h>

#include "ui_run.h"

namespace vex::test {
namespace {

// Columns first..last (0-based) of rows top..bottom, as UTF-8 lines.
std::string block(const UiRun& run, int top, int bottom, int first, int last) {
    std::string out;
    for (int r = top; r <= bottom; ++r) {
        std::string line;
        for (int c = first; c <= last; ++c) line += platform::glyph_utf8(run.machine.screen.cell(r, c).ch);
        out += line + "\n";
    }
    return out;
}

TEST(Window, OpenDrawsTheFrameOverTheScreenAndSelectMovesTheOrigin) {
    UiRun run(windows_program("windows.vas"), {}, "open");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    // Window 1 at column 10, row 5, 20 by 6: the frame covers columns 9..31 and
    // rows 4..11; row 12 is saved but not drawn on.
    EXPECT_EQ(block(run, 2, 12, 6, 32),
              "CCCCCCCCCCCCCCCCCCCCCCCCCCC\n"
              "DD┌─────────────────────┐DD\n"
              "EE│inside               │EE\n"
              "FF│                     │FF\n"
              "GG│                     │GG\n"
              "HH│                     │HH\n"
              "II│                     │II\n"
              "JJ│                     │JJ\n"
              "KK└─────────────────────┘KK\n"
              "LLLLLLLLLLLLLLLLLLLLLLLLLLL\n"
              "MMMMMMMMMMMMMMMMMMMMMMMMMMM\n");
    EXPECT_EQ(run.attr(3, 8), 0x4E);   // the frame in the window's colours
    EXPECT_EQ(run.attr(7, 20), 0x4E);  // and its inside
    // The text in the program's colours as the colour statement stored them,
    // normalised: foreground 10 was kept as 2 with the bright bit only in the
    // attribute, and the window set the attribute again from the colours.
    EXPECT_EQ(run.attr(4, 9), 0x12);
    EXPECT_EQ(run.rt.console.origins.window_column, 9);
    EXPECT_EQ(run.rt.console.origins.window_row, 4);
    const console::ConsoleState& cs = run.rt.console;
    EXPECT_EQ((std::array<int, 4>{cs.area_top, cs.area_left, cs.area_bottom, cs.area_right}),
              (std::array<int, 4>{5, 10, 10, 29}));
}

TEST(Window, AtColumnAndRowOneTheFrameStartsThere) {
    UiRun run(windows_program("windows.vas"), {}, "corner");
    // 5 by 2 at (1, 1): the frame is W + 4 columns and H + 3 rows.
    EXPECT_EQ(block(run, 0, 5, 0, 10),
              "┌───────┐AA\n"
              "│       │BB\n"
              "│       │CC\n"
              "│       │DD\n"
              "└───────┘EE\n"
              "FFFFFFFFFFF\n");
}

TEST(Window, CloseRestoresEveryCell) {
    UiRun plain(windows_program("windows.vas"), {}, "");
    UiRun closed(windows_program("windows.vas"), {}, "close");
    ASSERT_EQ(closed.result.error_code, 0) << closed.err;
    int differing = 0;
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            const platform::Cell a = plain.machine.screen.cell(r, c), b = closed.machine.screen.cell(r, c);
            if (a.ch != b.ch || a.attr != b.attr) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_FALSE(closed.rt.ui.windows[1].open());
}

TEST(Window, OpeningAnOpenWindowAgainDropsItsFirstSave) {
    UiRun once(windows_program("windows.vas"), {}, "open");
    UiRun again(windows_program("windows.vas"), {}, "reopen");
    ASSERT_EQ(again.result.error_code, 0) << again.err;
    // The second box overlapped the first and came off; what is left is the
    // screen with the first box, as if it had never been opened again.
    int differing = 0;
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            const platform::Cell a = once.machine.screen.cell(r, c), b = again.machine.screen.cell(r, c);
            if (a.ch != b.ch || a.attr != b.attr) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(again.machine.screen.cell(3, 8).ch, 218);  // the first box's corner
    EXPECT_FALSE(again.rt.ui.windows[1].open());
}

TEST(Window, CloseTakesTheWindowsOwnButtonsAlong) {
    // The button made in window 1 sat at screen column 10, row 6; the one
    // made on the whole screen at column 0, row 24.
    UiRun plain(windows_program("windows.vas"), {}, "");
    UiRun run(windows_program("windows.vas"),
              "{WaitText ready}" + mouse_at(11, 6) + "{Click}" + mouse_at(1, 24) + "{Click}", "buttons");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.string(2), "O");  // the click where the closed window's button was gave nothing
    EXPECT_EQ(run.rt.ui.controls.in_use, 1);
    EXPECT_EQ(block(run, 3, 12, 8, 32), block(plain, 3, 12, 8, 32));
    EXPECT_EQ(run.attr(6, 11), plain.attr(6, 11));
    EXPECT_EQ(run.rows(24, 24), "[ Out ]" + block(plain, 24, 24, 7, 79));
}

TEST(Window, PastTheScreenEdgeDrawsButSavesNothing) {
    UiRun run(windows_program("windows.vas"), {}, "edge");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    // Drawn where it is on the screen; closing puts nothing back.
    EXPECT_EQ(block(run, 17, 23, 66, 79),
              "RRRRRRRRRRRRRR\n"
              "SS┌───────────\n"
              "TT│           \n"
              "UU│           \n"
              "VV│           \n"
              "WW└───────────\n"
              "XXXXXXXXXXXXXX\n");
    EXPECT_FALSE(run.rt.ui.windows[3].open());
}

TEST(Window, ReselectingBringsBackAreaCursorAndBounds) {
    UiRun run(windows_program("windows.vas"), {}, "select");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    const console::ConsoleState& cs = run.rt.console;
    EXPECT_EQ(run.rt.ui.current, 3);
    // The text area statement counted from the window's origin (9, 4).
    EXPECT_EQ((std::array<int, 4>{cs.area_top, cs.area_left, cs.area_bottom, cs.area_right}),
              (std::array<int, 4>{6, 11, 8, 19}));
    EXPECT_EQ(cs.cursor_row, 7);      // row 3 of the window
    EXPECT_EQ(cs.cursor_column, 13);  // column 4
    EXPECT_EQ(run.rt.header.screen_bottom, 6);
    EXPECT_EQ(run.rt.header.screen_right, 29);
}

TEST(Window, ErrorsAndTheClosesThatDoNothing) {
    UiRun run(windows_program("windows.vas"), {}, "errors");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.real(1), 1049.0f);  // open 0
    EXPECT_EQ(run.real(2), 1049.0f);  // open 10
    EXPECT_EQ(run.real(3), 1051.0f);  // select a window that is not open
    EXPECT_EQ(run.real(4), 0.0f);     // closing the current window left it open
    EXPECT_TRUE(run.rt.ui.windows[1].open());
}

}  // namespace
}  // namespace vex::test
