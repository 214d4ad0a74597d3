// Controls: every kind drawn in text mode, marks, clicks as keystrokes,
// removal and the full table.
#include <gtest/gtest.h>

#include "runtime/windows/windows_statements.h"
#include "ui_run.h"

namespace vex::test {
namespace {

TEST(Controls, EveryKindDrawnInTextMode) {
    UiRun run(windows_program("controls.vas"), {}, "draw");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.rows(0, 7),
              "             ┌──────────┐  ┌──────↑  ┌────────┐\n"
              " [   OK   ]  │  Cancel  │  │      │  │        │\n"
              "             └──────────┘  │      │  │        │\n"
              "                           └──────↓  └────────┘\n"
              " █Check\n"
              " oRadio      WIDE          ┌──────┐  ┌────────┐\n"
              " ♦Set                      │ Same │  │        │\n"
              " xTick                               └────────┘\n");
    EXPECT_EQ(run.attr(1, 1), 0x1F);   // the push button in its colours
    EXPECT_EQ(run.attr(1, 20), 0x4E);
    EXPECT_EQ(run.attr(5, 30), 0x70);  // foreground = background: the program's colours reversed
    EXPECT_EQ(run.attr(1, 40), 0x07);  // a group box leaves its inside alone
    EXPECT_EQ(run.attr(5, 13), 0x62);  // a caption as wide as the box: no frame
    EXPECT_EQ(run.rt.ui.controls.in_use, 12);
    EXPECT_EQ(run.rt.ui.controls.slots[6].mark, 1);
    EXPECT_EQ(run.rt.ui.controls.slots[0].mark, 0);
}

TEST(Controls, ClicksArriveAsKeystrokes) {
    // The first press lies in two controls (the lower slot wins), the second
    // on a dialog-style id; a group box and the empty screen give nothing.
    const std::string keys = "{WaitText cover}" + mouse_at(3, 1) + "{Click}" + mouse_at(3, 5) + "{Click}" + mouse_at(25, 9) + "{Click}" +
                             mouse_at(70, 20) + "{Click}z";
    UiRun run(windows_program("controls.vas"), keys, "click");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.string(2), "A");
    EXPECT_EQ(run.string(3), std::string("\0f", 2));  // 1102: extended key, scan code 102
    EXPECT_EQ(run.string(4), "z");
}

}  // namespace
}  // namespace vex::test

namespace vex::test {
namespace {

TEST(Controls, AHiddenHotAreaIsClickedOverWhatTheScreenShows) {
    // Kind 3 over printed text: the text stays, a click on it is the key H.
    const std::string source =
        ".string k\n.int m\n    let mousereset(), i:m\n    locate #5, #1, #0\n    print.semi #\"printed text\"\n"
        "    button #\"Hot\", #72, #0, #3, #0, #1, #5, #12, #1, #15, #1\n    print #\"\"\n    print #\"ready\"\n"
        "wait:\n    let inkey(), s:k\n    jifv {ti0 = eq s:k, #\"\"} ti0, got\n    jmp wait\ngot:\n    end\n";
    UiRun run(source, "{WaitText ready}" + mouse_at(11, 4) + "{Click}");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.rows(4, 4), "printed text\n");
    EXPECT_EQ(run.attr(4, 0), 0x07);
    EXPECT_EQ(run.string(1), "H");
}

TEST(Controls, AClickEndsTheLineWithTheTextTypedSoFar) {
    UiRun run(windows_program("controls.vas"), "{WaitText Go}ab" + mouse_at(31, 1) + "{Click}cd\n", "input");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.string(5), "ab");
}

TEST(Controls, RemovalLeavesHiddenControlsTextAlone) {
    UiRun run(windows_program("controls.vas"), {}, "remove");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.rows(1, 5),
              "\n"                          // One erased
              "\n"
              "under the hidden one\n"      // the hidden control's removal drew nothing
              "\n"
              " [  Two   ]\n");
    // Removing the free slot again counted nothing out: only Two is left.
    EXPECT_EQ(run.rt.ui.controls.in_use, 1);
}

TEST(Controls, ACaptionIsCutAtThirtyNineCharacters) {
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrs";  // 45
    UiRun run("    color2 #7, #0\n    cls\n    button #\"" + letters +
              "\", #1, #0, #1, #0, #1, #1, #50, #1, #7, #0\n    end\n");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    // 39 characters leave room for the brackets; centred from column 5.
    EXPECT_EQ(run.rows(0, 0), "[    " + letters.substr(0, 39) + "     ]\n");
}

TEST(Controls, TheFullTableAndTheClearScreen) {
    UiRun run(windows_program("controls.vas"), {}, "full");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.real(1), 1022.0f);  // buttons past the 51st found no slot
    EXPECT_EQ(run.rt.ui.controls.in_use, 0);
    for (const windows::ControlRecord& c : run.rt.ui.controls.slots) EXPECT_EQ(c.kind, windows::kFree);
}

}  // namespace
}  // namespace vex::test

namespace vex::test {
namespace {

// The click check on its own: a held press is reported once, and a second
// press soon after a release is a double click.
TEST(ControlClickCheck, PressesReleasesAndDoubleClicks) {
    platform::Machine machine;
    machine.clock.set_virtual(true);
    Runtime rt(machine);
    rt.console.mouse_present = 1;
    windows::ControlRecord& c = rt.ui.controls.slots[0];
    c = windows::ControlRecord{};
    c.id = 'k';
    c.kind = windows::kPushButton;
    c.x = 4;
    c.y = 2;
    c.width = 3;
    c.height = 1;
    rt.ui.controls.in_use = 1;
    const bool& double_click = rt.ui.controls.click.double_click;
    auto press = [&](bool down) { machine.mouse.set_buttons(down ? 1 : 0); };

    machine.mouse.move_to(6 * 8, 2 * 8);  // column 6, row 2: inside
    press(true);
    EXPECT_EQ(windows::control_click_check(rt, false), 'k');
    EXPECT_FALSE(double_click);
    EXPECT_EQ(windows::control_click_check(rt, false), 0);  // still the same press
    press(false);
    EXPECT_EQ(windows::control_click_check(rt, false), 0);
    machine.clock.advance(300);  // under 10 ticks
    press(true);
    EXPECT_EQ(windows::control_click_check(rt, false), 'k');
    EXPECT_TRUE(double_click);
    press(false);
    windows::control_click_check(rt, false);
    machine.clock.advance(1000);  // over 10 ticks
    press(true);
    EXPECT_EQ(windows::control_click_check(rt, false), 'k');
    EXPECT_FALSE(double_click);
    // The reset flag forgets the press: the held button counts again.
    windows::control_click_check(rt, true);
    EXPECT_EQ(windows::control_click_check(rt, false), 'k');
    // Just outside the right edge.
    press(false);
    windows::control_click_check(rt, false);
    machine.mouse.move_to(7 * 8, 2 * 8);
    press(true);
    EXPECT_EQ(windows::control_click_check(rt, false), 0);
}

}  // namespace
}  // namespace vex::test
