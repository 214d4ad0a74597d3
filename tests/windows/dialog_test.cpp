// Dialogs and message boxes: templates built into items, the box over the
// screen and what it leaves, keys and clicks, and the results read back.
#include <gtest/gtest.h>

#include "ui_run.h"

namespace vex::test {
namespace {

constexpr uint16_t kR1 = 2;

std::vector<std::string> results(UiRun& run, int n) {
    std::vector<std::string> out;
    for (int k = 0; k < n; ++k) out.push_back(run.string(static_cast<uint16_t>(kR1 + k)));
    return out;
}

TEST(MessageBox, ButtonsAndIconOfStyle36) {
    UiRun run(windows_program("dialogs.vas"), "{WaitText Question}", "box");
    EXPECT_EQ(run.rows(6, 19),
              "                  ┌────────────Question─────────────┐\n"
              "                  │                                 │\n"
              "                  │                                 │\n"
              "                  │                                 │\n"
              "                  │  ?   Save changes?              │\n"
              "                  │                                 │\n"
              "                  │                                 │\n"
              "                  │                                 │\n"
              "                  │                                 │\n"
              "                  │    ┌──────┐    ┌──────┐         │\n"
              "                  │    │ YES  │    │  No  │         │\n"
              "                  │    └──────┘    └──────┘         │\n"
              "                  │                                 │\n"
              "                  └─────────────────────────────────┘\n");
    EXPECT_EQ(run.attr(6, 18), 0x17);   // the dialog colours
    EXPECT_EQ(run.attr(10, 21), 0x87);  // the icon blinks
    EXPECT_EQ(run.attr(16, 25), 0x04);  // the focused button's caption in the focus colour
    EXPECT_EQ(run.attr(16, 35), 0x07);
}

TEST(MessageBox, WhichButtonEndedIt) {
    struct Case {
        std::string keys;
        std::vector<std::string> read;  // ids 6, 7, 2 (no Cancel in this box), 100, 999
    };
    const std::string icon = mouse_at(21, 10) + "{Click}";
    const Case cases[] = {
        {"{Enter}", {"1", "0", "", "0", ""}},
        {" ", {"1", "0", "", "0", ""}},
        {"{Tab}{Enter}", {"0", "1", "", "0", ""}},
        {"{Tab}{Tab}{Enter}", {"1", "0", "", "0", ""}},  // Tab passes the text and the icon
        {mouse_at(36, 16) + "{Click}", {"0", "1", "", "0", ""}},
        {icon, {"0", "0", "", "1", ""}},                                          // the icon ends it as a button does
        {"x" + mouse_at(2, 2) + "{Click}{Tab}{Enter}", {"0", "1", "", "0", ""}},  // other keys and clicks do nothing
    };
    for (const Case& c : cases) {
        UiRun run(windows_program("dialogs.vas"), "{WaitText Question}" + c.keys, "box");
        ASSERT_EQ(run.result.error_code, 0) << run.err;
        EXPECT_EQ(results(run, 5), c.read) << c.keys;
        // The screen and the program's own button are as before.
        EXPECT_EQ(run.rows(0, 21), "under the box\n" + std::string(20, '\n') + std::string(59, ' ') + "[ Mine ]\n")
            << c.keys;
        ASSERT_EQ(run.rt.ui.controls.in_use, 1);
        EXPECT_EQ(run.rt.ui.controls.slots[0].id, 77);
    }
}

// Each style's buttons in text mode, where its template puts them: the
// caption row with the first button focused, and which id Tab then Enter
// presses (ids 1, 2, 4, 6 and 7; empty where the box has no such item).
// Style 5 has no template of its own and gets the Ok button.
TEST(MessageBox, EveryStyleHasItsButtonsInTextMode) {
    struct Case {
        int style;
        const char* captions;
        const char* tab_enter;
    };
    const Case cases[] = {
        {0, "           │   OK   │", "1,,,,"},  // Tab comes back to Ok
        {1, "    │  OK   │   │ Cancel │", "0,1,,,"},
        {2, "    │RETRY │    │Cancel│", ",1,0,,"},  // Cancel fills its box
        {3, " │YES │   │ No │   │ Cancel │", ",0,,0,1"},
        {4, "    │ YES  │    │  No  │", ",,,0,1"},
        {5, "           │   OK   │", "1,,,,"},  // no template: Ok
    };
    for (const Case& c : cases) {
        const std::string source = ".string r1 r2 r4 r6 r7\n    msgbox #\"Hello\", #\"T\", #" +
                                   std::to_string(c.style) +
                                   "\n"
                                   "    let dialogitem(#1), s:r1\n    let dialogitem(#2), s:r2\n"
                                   "    let dialogitem(#4), s:r4\n    let dialogitem(#6), s:r6\n"
                                   "    let dialogitem(#7), s:r7\n    end\n";
        UiRun open(source, "{WaitText T}");
        // The row up to the frame's right edge, the blanks before it dropped.
        std::string row = open.rows(16, 16);
        row = row.substr(0, row.rfind("│"));
        row = row.substr(0, row.find_last_not_of(' ') + 1);
        EXPECT_EQ(row, std::string(18, ' ') + "│" + c.captions) << "style " << c.style;
        UiRun pressed(source, "{WaitText T}{Tab}{Enter}");
        ASSERT_EQ(pressed.result.error_code, 0) << pressed.err;
        std::string read;
        for (uint16_t v = 1; v <= 5; ++v) read += (v > 1 ? "," : "") + pressed.string(v);
        EXPECT_EQ(read, c.tab_enter) << "style " << c.style;
    }
}

// A message box in window 1 (origin column 9, row 1, bounds 69 and 22)
// under the menu bar: the box moves by the origin and the bar's line; the
// bar sleeps while it runs and wakes after.
TEST(MessageBox, InAWindowBelowTheMenuBar) {
    const std::string source =
        ".string r1 k\n"
        "    menubar #\"&File\", #\"\", #\"\", #\"\", #\"\", #\"\", #32001, #32001, #32001, #32001, #\"\"\n"
        "    menuitem #1, #\"&Open\", #79\n"
        "    wopen #1, #0, #15, #1, #10, #2, #60, #22\n"
        "    wselect #1\n"
        "    msgbox #\"Hi\", #\"T\", #0\n"
        "    let dialogitem(#1), s:r1\n"
        "wait:\n    let inkey(), s:k\n    jifv {ti0 = eq s:k, #\"\"} ti0, got\n    jmp wait\ngot:\n    end\n";
    UiRun open(source, "{WaitText T}");
    // The frame over columns 27..61 and rows 8..21, the title 16 cells in.
    const platform::TextScreen& s = open.machine.screen;
    EXPECT_EQ(s.cell(8, 27).ch, 218);
    EXPECT_EQ(s.cell(8, 61).ch, 191);
    EXPECT_EQ(s.cell(21, 27).ch, 192);
    EXPECT_EQ(s.cell(8, 43).ch, 'T');
    // The message: inner corner (28, 9) + (5, 2), one cell in, one row down.
    EXPECT_EQ(s.cell(12, 34).ch, 'H');
    EXPECT_EQ(s.cell(18, 43).ch, 'O');  // Ok at (39, 17), focused: its caption upper-cased
    EXPECT_FALSE(open.rt.ui.menu.active);

    UiRun chosen(source, "{WaitText T}{F10}{Enter}{F10}{Enter}");
    ASSERT_EQ(chosen.result.error_code, 0) << chosen.err;
    EXPECT_EQ(chosen.string(1), "1");
    EXPECT_EQ(chosen.string(2), "O");  // the second F10 opened the bar again
}

}  // namespace
}  // namespace vex::test

namespace vex::test {
namespace {

// The form: COL sets the colours, then Save (5), OK (1, the default
// button), radio buttons 10 to 12 with Middle set, the check box Bold (13)
// set, an edit field (20) holding abc, a group box, a note and an unknown kind.
TEST(Dialog, TemplateOfEveryKindOnTheScreen) {
    UiRun run(windows_program("dialogs.vas"), "{WaitText Form}", "form");
    EXPECT_EQ(run.rows(3, 15),
              "          ┌────────────Form─────────────┐\n"
              "          │ ┌────Side──┐                │\n"
              "          │ │o Left    │ x Bold         │\n"
              "          │ │♦ Middle  │                │\n"
              "          │ │o Right   │ ┌──────────┐   │\n"
              "          │ └──────────┘ │abc       │   │\n"
              "          │              └──────────┘   │\n"
              "          │               Note          │\n"
              "          │                             │\n"
              "          │  ┌──────┐  ┌────┐           │\n"
              "          │  │ SAVE │  │ OK │           │\n"
              "          │  └──────┘  └────┘           │\n"
              "          └─────────────────────────────┘\n");
    EXPECT_EQ(run.attr(3, 10), 0x1E);   // the colours line: background 1, text 14
    EXPECT_EQ(run.attr(13, 15), 0x0C);  // focus colour 12 on the first button
    EXPECT_EQ(run.attr(5, 14), 0x17);   // marks on the mark background
    EXPECT_EQ(run.attr(10, 26), 0x07);  // static text in the control colours
}

TEST(Dialog, KeysAndClicksOnTheForm) {
    struct Case {
        std::string keys;
        // Items 10, 11, 12, 13, 20, 5 and 1.
        std::vector<std::string> read;
    };
    const Case cases[] = {
        {"{Enter}", {"0", "1", "0", "1", "abc", "1", "0"}},
        // Tab to Left and select it; Tab on into the field, type, Enter: the default button's check accepts.
        {"{Tab}{Tab} {Tab}{Tab}{Tab}{Tab}xy{Left}{Del}{Enter}", {"1", "0", "0", "1", "xabc", "0", "1"}},
        // The field passed by Tab keeps its text; Tab wraps past the static items to Save.
        {"{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{Tab} ", {"0", "1", "0", "1", "abc", "1", "0"}},
        {mouse_at(25, 5) + "{Click}" + mouse_at(13, 7) + "{Click}" + mouse_at(25, 13) + "{Click}",
         {"0", "0", "1", "0", "abc", "0", "1"}},
        // A click into the field moves the focus there; typing goes to it.
        {mouse_at(27, 9) + "{Click}{Wait 20}q{Enter}", {"0", "1", "0", "1", "qabc", "0", "1"}},
    };
    for (const Case& c : cases) {
        UiRun run(windows_program("dialogs.vas"), "{WaitText Form}" + c.keys, "form");
        ASSERT_EQ(run.result.error_code, 0) << run.err;
        EXPECT_EQ(results(run, 7), c.read) << c.keys;
        EXPECT_EQ(run.rows(3, 15), std::string(13, '\n')) << c.keys;
    }
}

TEST(Dialog, TabMovesTheFocusOnTheScreen) {
    // Rows 6, 8 and 13 hold Left, the field and the two buttons; one item at a
    // time shows the focus: its caption upper-cased in the focus colour (12).
    const struct Case {
        std::string keys;
        std::string left, buttons;
        uint8_t field_frame;
    } cases[] = {
        {"", "│o Left    │", "│ SAVE │  │ OK │", 0x17},
        {"{Tab}", "│o Left    │", "│ Save │  │ OK │", 0x17},
        {"{Tab}{Tab}", "│o LEFT    │", "│ Save │  │ OK │", 0x17},
        {"{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}", "│o Left    │", "│ Save │  │ OK │", 0x1C},
        // Past the static text and the group box back to Save.
        {"{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}", "│o Left    │", "│ SAVE │  │ OK │", 0x17},
    };
    for (const Case& c : cases) {
        UiRun run(windows_program("dialogs.vas"), "{WaitText Form}" + c.keys, "form");
        EXPECT_EQ(run.rows(5, 5).substr(run.rows(5, 5).find("│o")), c.left + " x Bold         │\n") << c.keys;
        EXPECT_EQ(run.rows(13, 13), "          │  " + c.buttons + "           │\n") << c.keys;
        EXPECT_EQ(run.attr(13, 15), c.buttons.find("SAVE") != std::string::npos ? 0x0C : 0x07) << c.keys;
        EXPECT_EQ(run.attr(7, 25), c.field_frame) << c.keys;
    }
}

// Templates that ask for more than the tables hold: lines past the 51st item
// and a count past the array's end are left out, items past the screen's
// edge are cut at it, and nothing is written outside the screen.
// Only static text, a group box and an unknown kind: nothing takes the
// focus, other keys and clicks do nothing, and Enter or Esc closes the box
// with the screen put back.
TEST(Dialog, ABoxWithNothingToFocusClosesOnEnterOrEsc) {
    const std::string source =
        ".string r1 r2\n.array string t\n.int m\n    let mousereset(), i:m\n    print #\"under\"\n"
        "    dim as:t, #2\n"
        "    let #\"ltext,1,1,10,1,5,Note\", as:t[#0]\n"
        "    let #\"group,1,3,10,3,6,Box\", as:t[#1]\n"
        "    let #\"odd,1,6,10,1,7,x\", as:t[#2]\n"
        "    dialog as:t[#0], #3, #10, #3, #20, #8, #\"Info\"\n"
        "    let dialogitem(#5), s:r1\n    let dialogitem(#7), s:r2\n    end\n";
    for (const char* close : {"{Enter}", "{Esc}"}) {
        const std::string keys = "{WaitText Info}x{Tab} " + mouse_at(12, 5) + "{Click}" + close;
        UiRun run(source, keys);
        ASSERT_EQ(run.result.error_code, 0) << run.err;
        EXPECT_EQ(run.rows(0, 14), "under\n" + std::string(14, '\n')) << close;
        EXPECT_EQ(run.string(1), "0") << close;  // nothing was pressed
        EXPECT_EQ(run.string(2), "0") << close;
    }
    // Before Enter or Esc the box stays open whatever else comes.
    UiRun open(source, "{WaitText Info}x{Tab} " + mouse_at(12, 5) + "{Click}");
    EXPECT_NE(open.rows(3, 3).find("Info"), std::string::npos);  // the title on the frame's top row
}

TEST(Dialog, TemplatesLargerThanTheTablesOrTheScreenAreCut) {
    const std::string many =
        ".string r1 r2\n.array string t\n.int i\n"
        "    dim as:t, #60\n"
        "    let #\"ok,1,1,6,3,1,OK\", as:t[#0]\n"
        "    for #1, #59, #1, i:i, built\n"
        "    let #\"ltext,1,5,3,1,9,x\", as:t[i:i]\n"
        "    next\n"
        "built:\n"
        "    let #\"pushbutton,10,1,6,3,2,Never\", as:t[#60]\n"
        "    dialog as:t[#0], #500, #10, #3, #28, #11, #\"Many\"\n"
        "    let dialogitem(#1), s:r1\n    let dialogitem(#2), s:r2\n    end\n";
    UiRun run(many, "{WaitText Many}{Enter}");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.rt.ui.dialog.item_count, 51);
    EXPECT_EQ(run.string(1), "1");
    EXPECT_EQ(run.string(2), "");  // the 62nd line made no item
    EXPECT_EQ(run.rt.ui.controls.in_use, 0);

    // The box at columns 40..78; Wide from column 71 is cut to end in column
    // 79, the screen's last; Far starts past the screen and shows nothing.
    const std::string edge =
        ".string r1\n.array string t\n"
        "    dim as:t, #2\n"
        "    let #\"ok,1,1,6,3,1,OK\", as:t[#0]\n"
        "    let #\"pushbutton,30,1,20,3,3,Wide\", as:t[#1]\n"
        "    let #\"pushbutton,60,30,9,3,4,Far\", as:t[#2]\n"
        "    dialog as:t[#0], #3, #40, #5, #36, #10, #\"Cut\"\n    end\n";
    UiRun open(edge, "{WaitText Cut}");
    const auto& slots = open.rt.ui.controls.slots;
    EXPECT_EQ(slots[1].x, 71);
    EXPECT_EQ(slots[1].width, 9);
    EXPECT_EQ(slots[2].x, 80);
    EXPECT_EQ(slots[2].y, 25);
    EXPECT_LE(slots[2].width, 0);
    EXPECT_LE(slots[2].height, 0);
    std::string shown;
    for (int r = 7; r <= 9; ++r) {
        for (int c = 70; c < 80; ++c) shown += platform::glyph_utf8(open.machine.screen.cell(r, c).ch);
        shown += "\n";
    }
    EXPECT_EQ(shown,
              " ┌───────┐\n"
              " │ Wide  │\n"
              " └───────┘\n");
}

// The field editor on a field of six visible cells (width 8): what it keeps,
// what the field shows and where the cursor stands while the dialog waits.
TEST(Dialog, TheFieldEditorScrollsInsertsAndDeletes) {
    const std::string source =
        ".string r1\n.array string t\n"
        "    dim as:t, #1\n"
        "    let #\"edit,1,1,8,3,20,\", as:t[#0]\n"
        "    let #\"ok,12,1,6,3,1,OK\", as:t[#1]\n"
        "    dialog as:t[#0], #2, #10, #3, #20, #6, #\"Ed\"\n    end\n";
    const struct Case {
        std::string keys, text, shown;
        int cursor;  // the column of the hardware cursor
    } cases[] = {
        {"abc", "abc", "abc   ", 16},
        // The text scrolls once the cursor reaches the sixth cell.
        {"abcdefghij", "abcdefghij", "fghij ", 18},
        // Left at the first cell scrolls back.
        {"abcdefghij{Left}{Left}{Left}{Left}{Left}{Left}", "abcdefghij", "efghij", 13},
        {"abc{Backspace}{Backspace}x", "ax", "ax    ", 15},
        {"{Backspace}{Left}a", "a", "a     ", 14},
        // Right at the end types a space.
        {"ab{Right}{Right}c", "ab  c", "ab  c ", 18},
        {"abc{Left}{Left}{Del}", "ac", "ac    ", 14},
        {"abc{Left}{Del}", "ab", "ab    ", 15},
        // 80 characters at most.
        {std::string(85, 'x'), std::string(80, 'x'), "xxxxx ", 18},
    };
    for (const Case& c : cases) {
        UiRun run(source, "{WaitText Ed}" + c.keys);
        EXPECT_EQ(run.rt.ui.dialog.texts[0].text, c.text) << c.keys;
        std::string shown;
        for (int col = 13; col < 19; ++col) shown += static_cast<char>(run.machine.screen.cell(6, col).ch);
        EXPECT_EQ(shown, c.shown) << c.keys;
        EXPECT_EQ(run.machine.screen.cursor_row(), 6) << c.keys;
        EXPECT_EQ(run.machine.screen.cursor_column(), c.cursor) << c.keys;
    }
}

TEST(Dialog, RadioGroupsFollowConsecutiveIds) {
    UiRun run(windows_program("dialogs.vas"), "{WaitText Form}{Tab}{Tab}{Tab}{Tab} ", "form");
    const auto& items = run.rt.ui.dialog.items;
    for (int i : {2, 3, 4}) {
        EXPECT_EQ(items[i].group_first, 10);
        EXPECT_EQ(items[i].group_last, 12);
    }
    EXPECT_EQ(items[5].group_first, 13);  // the check box is a group of its own
    // Right selected: the other two cleared, on the screen as in the table.
    EXPECT_EQ(run.rows(5, 7),
              "          │ │o Left    │ x Bold         │\n"
              "          │ │o Middle  │                │\n"
              "          │ │♦ RIGHT   │ ┌──────────┐   │\n");
    EXPECT_EQ(items[4].state, 1);
    EXPECT_EQ(items[3].state, 0);
    EXPECT_EQ(items[9].kind, windows::kItemNone);
    EXPECT_EQ(run.rt.ui.controls.slots[9].kind, windows::kFree);
}

}  // namespace
}  // namespace vex::test
