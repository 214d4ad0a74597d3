// The menu bar walked with keys and with the mouse: the keystroke each walk
// delivers, the drop-down on the screen, and the positions below the bar.
#include <gtest/gtest.h>

#include "ui_run.h"

namespace vex::test {
namespace {

constexpr uint16_t kArg = 1, kKey = 2, kLine = 3;

struct Walk {
    const char* arg;
    std::string keys;
    std::string delivered;
};

TEST(MenuBar, WalksDeliverTheChosenItem) {
    const std::string file = mouse_at(1, 0) + "{Click}";
    const Walk walks[] = {
        {"", "{F10}{Enter}", "O"},
        {"", "{F10}{Down}{Enter}", std::string("\0;", 2)},  // the separator skipped; 1059 is F1
        {"", "{F10}{Down}{Down}{Enter}", "X"},              // the disabled item skipped
        {"", "{F10}{Down}{Down}{Down}{Enter}", "X"},        // the last item stays
        {"", "{F10}{Down}{Up}{Up}{Enter}", "O"},
        {"", "{F10}{Left}{Right}{Down}{Enter}", "P"},    // no menu left of the first
        {"", "{F10}{Right}{Right}{Right}{Enter}", "A"},  // nor right of the last
        {"", "{F10}{Esc}q", "q"},                        // Esc chooses nothing
        {"", "{F10}x{Enter}", "O"},                      // other keys do nothing
        {"", mouse_at(6, 0) + "{Click}" + mouse_at(7, 2) + "{Click}", "P"},
        {"", file + mouse_at(2, 4) + "{Click}" + mouse_at(2, 5) + "{Click}", "X"},  // a disabled click does nothing
        {"", file + mouse_at(40, 12) + "{Click}q", "q"},                            // a press elsewhere closes
        {"", file + mouse_at(6, 0) + "{Click}{Enter}", "C"},                        // another title opens its menu
        {"", file + "{Down}" + mouse_at(2, 0) + "{Click}", "O"},  // the open menu's own title: its first item
        {"edge", "{F10}{Right}{Right}{Right}{Down}{Enter}", "S"},
        {"edge", mouse_at(61, 0) + "{Click}" + mouse_at(59, 2) + "{Click}", "S"},  // hit where it is drawn
        {"gap", "{F10}{Right}{Enter}q", "q"},         // two menus: the second title is empty
        {"gap", "{F10}{Right}{Right}{Esc}q", "q"},    // and the third cannot be reached
        {"key", "{F2}{Enter}", "O"},                  // F2 opens
        {"key", "{F10}", std::string("\0D", 2)},      // and F10 is an ordinary key now
        {"enable", "{F10}{Down}{Down}{Enter}", "D"},  // enabled again: no longer skipped
        {"off", "{F10}", std::string("\0D", 2)},      // six empty titles: no bar
        {"off", mouse_at(60, 19) + "{Click}", "Q"},   // and no line above the Quit button
    };
    for (const Walk& w : walks) {
        UiRun run(windows_program("menu.vas"), "{WaitText ready}" + w.keys, std::string(w.arg));
        ASSERT_EQ(run.result.error_code, 0) << run.err;
        EXPECT_EQ(run.string(kKey), w.delivered) << w.arg << " " << w.keys;
    }
}

TEST(MenuBar, TheDropDownOverTheScreenAndWhatItLeavesWhenClosed) {
    // The script ends with the menu open: the run stops there.
    UiRun open(windows_program("menu.vas"), "{WaitText ready}{F10}{Down}");
    EXPECT_EQ(open.rows(0, 7),
              "File Edit Help\n"
              "│Open │\n"
              "│---  │\n"
              "│Save │\n"
              "│Dis  │\n"
              "│Exit │\n"
              "└─────┘\n"
              "\n");
    EXPECT_EQ(open.attr(3, 1), 0x47);  // the highlighted item, its text only
    EXPECT_EQ(open.attr(3, 5), 0x74);
    EXPECT_EQ(open.attr(4, 1), 0x71);  // the disabled item
    EXPECT_EQ(open.attr(1, 7), 0x07);  // right of the box: untouched

    UiRun closed(windows_program("menu.vas"), "{WaitText ready}{F10}{Down}{Esc}");
    EXPECT_EQ(closed.rows(0, 7), "File Edit Help\nready\n\n\n\n\n\n\n");
    EXPECT_EQ(closed.attr(3, 1), 0x07);
}

TEST(MenuBar, AChoiceDuringLineInputEndsTheLineAndComesNext) {
    UiRun run(windows_program("menu.vas"), "{WaitText ready}ab{F10}{Right}{Down}{Enter}", std::string("input"));
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.string(kLine), "ab");
    EXPECT_EQ(run.string(kKey), "P");
}

TEST(MenuBar, PositionsBelowTheBar) {
    UiRun run(windows_program("menu.vas"), {}, std::string("offsets"));
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    // The button given at row 1 and the print position given at row 2 both
    // sit one row lower; the text area's top moves with them.
    EXPECT_EQ(run.rows(0, 2), "File Edit Help\n[B]\nL\n");
    EXPECT_EQ(run.attr(0, 0), 0x74);
    EXPECT_EQ(run.attr(1, 0), 0x1F);
    EXPECT_EQ(run.rt.console.area_top, 2);
    EXPECT_EQ(run.rt.console.area_bottom, 25);
}

TEST(MenuBar, AModeChangeRedrawsTheBarOverWhatWasPrintedThere) {
    // The clear screen leaves the cursor on the bar's row, so the print lands
    // on the bar; the text-mode screen statement draws the bar again.
    UiRun run(windows_program("menu.vas"), {}, std::string("redraw"));
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.rows(0, 1), "File Edit Help\n\n");
    EXPECT_EQ(run.rt.ui.controls.in_use, 0);  // the clear screen removed the button
}

}  // namespace
}  // namespace vex::test
