// Console statements run as programs on the headless machine.
#include <gtest/gtest.h>

#include "console_run.h"

namespace vex::test {
namespace {

TEST(InputStatement, EveryTargetKind) {
    // s, i, l, r, names(2), counts(1), values(3), s2
    ConsoleRun run(console_program("input_targets.vas"),
                   "say \"hi\"\n12abc\n123456789\n-2.5e1\nel\"em\n-7.9\nabc\nlast\n");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    // Variable numbers follow the declarations: strings s=1 s2=2 e1=3; ints i=1 e2=2; longs l=1; reals r=1 e3=2.
    EXPECT_EQ(run.string(1), "say hi");  // quotes are shown but not stored
    EXPECT_EQ(run.integer(1), 12);
    EXPECT_EQ(run.long_value(1), 123456792);  // through single precision
    EXPECT_FLOAT_EQ(run.real(1), -25.0f);
    EXPECT_EQ(run.string(3), "elem");
    EXPECT_EQ(run.integer(2), -7);
    EXPECT_FLOAT_EQ(run.real(2), 0.0f);  // "abc" is no number
    EXPECT_EQ(run.string(2), "last");
    EXPECT_EQ(run.row(0), "say \"hi\"");
    EXPECT_EQ(run.row(6), "abclast|");  // input.semi keeps the cursor after the typed text
}

struct EditCase {
    const char* keys;
    const char* stored;
};

TEST(LineEditor, EditingKeys) {
    const EditCase cases[] = {
        {"abc{Left}{Left}x\n", "axc"},                // overwrite in the middle
        {"ab{Right}c\n", "ab c"},                     // right arrow at the end types a space
        {"abc{Left}{Left}{Del}\n", "ac"},             // delete under the cursor
        {"{Backspace}{Backspace}ab{Backspace}c\n", "ac"},  // backspace at the start does nothing
        {"ab{Left}{Backspace}\n", "a"},               // the buffer loses its last character
        {"a{F1}{Up}{Home}b\n", "ab"},                 // other extended keys are dropped
    };
    for (const EditCase& c : cases) {
        ConsoleRun run(console_program("line_editor.vas"), std::string(c.keys) + "\n\n");
        ASSERT_EQ(run.result.error_code, 0) << run.err;
        EXPECT_EQ(run.string(1), c.stored) << c.keys;
    }
}

TEST(LineEditor, DeleteRedrawsTheLine) {
    ConsoleRun run(console_program("line_editor.vas"), "abc{Left}{Left}{Del}\n\n\n");
    EXPECT_EQ(run.row(0), "ac");
}

TEST(LineEditor, ControlBytesAreStoredAndActOnTheScreen) {
    ConsoleRun run(console_program("line_editor.vas"), "xy{Ctrl+L}z\n\n\n");
    EXPECT_EQ(run.string(1), "xy\x0cz");
    EXPECT_EQ(run.row(0), "z");  // Ctrl-L cleared the screen, z is at the top
}

TEST(LineEditor, EndsAfter256Characters) {
    ConsoleRun run(console_program("line_editor.vas"), std::string(256, 'q') + "rest\n\n");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.string(1), std::string(256, 'q'));
    EXPECT_EQ(run.string(2), "rest");
}

TEST(LineEditor, AControlKeyEndsTheLineAndStaysQueued) {
    // A control with id 'q': typing q ends the line as Enter; the program's next read gets the q.
    ConsoleRun run(console_program("line_editor.vas"), "abq\n\n", {}, [](Runtime& rt) {
        rt.console.hooks.control_with_id = [](Runtime&, uint16_t id) { return id == 'q'; };
    });
    EXPECT_EQ(run.string(1), "ab");
    EXPECT_EQ(run.string(2), "");  // every later line ends at the q as well
    EXPECT_EQ(run.machine.keyboard.peek() & 0xFF, 'q');
}

TEST(InputStatement, CommaSeparatedFields) {
    ConsoleRun run(console_program("comma_fields.vas"), "1,2\n");
    EXPECT_EQ(run.integer(1), 1);
    EXPECT_EQ(run.integer(2), 2);
    EXPECT_EQ(run.row(0), "1,2");
    EXPECT_EQ(run.row(1), " 3");
}

TEST(KeyFunction, CharactersAndExtendedKeys) {
    ConsoleRun run(console_program("inkey.vas"), "a{F1}{Alt+X}");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.string(1), "a");
    EXPECT_EQ(run.string(2), std::string("\0;", 2));   // F1: 0 and scan code 59
    EXPECT_EQ(run.string(3), std::string("\0-", 2));   // Alt+X: 0 and scan code 45
    EXPECT_EQ(run.integer(1), 2);
}

TEST(KeyFunction, EndsWhenNoKeyCanCome) {
    ConsoleRun run(console_program("inkey.vas"), "a");
    EXPECT_EQ(run.result.error_code, 0);
    EXPECT_FALSE(run.result.budget_exhausted);
    EXPECT_NE(run.err.find("no more input will come"), std::string::npos) << run.err;
}

TEST(InputStatement, EndsWhenNoKeyCanCome) {
    ConsoleRun run(console_program("waits_for_key.vas"), "ab");
    EXPECT_EQ(run.result.error_code, 0);
    EXPECT_NE(run.err.find("no more input will come"), std::string::npos) << run.err;
    EXPECT_EQ(run.mirrored, "before\nab");
}

TEST(KeyScript, WaitTextThatNeverComesEndsTheRun) {
    ConsoleRun run(console_program("waits_for_key.vas"), "{WaitText nowhere}x\n");
    EXPECT_NE(run.err.find("nowhere"), std::string::npos) << run.err;
    EXPECT_EQ(run.row(1), "");
}

TEST(KeyScript, WaitTextAndWaitLetTheProgramGoOn) {
    ConsoleRun run(console_program("waits_for_key.vas"), "{WaitText before}{Wait 5000}ok\n");
    EXPECT_EQ(run.row(1), "ok");
    EXPECT_EQ(run.row(2), "after");
    EXPECT_GE(run.machine.clock.elapsed_ms(), 5000u);
}

TEST(Printer, BytesLinesAndColumns) {
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/PRN.TXT";
    ConsoleRun run(console_program("printer.vas"), "", [&](platform::Machine& m) { m.printer.set_target(path); });
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(read_file(path),
              "one\r\n"
              "ab             7 \r\n"
              "    tab\r\n"
              "long line\r\n"
              "  x\r\n"
              "12 items\r\n");
    EXPECT_EQ(run.row(0), "screen");
}

TEST(Printer, PipesToACommand) {
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/piped.txt";
    ConsoleRun run(console_program("printer.vas"), "",
                   [&](platform::Machine& m) { m.printer.set_target("|tr a-z A-Z > " + shell_quote(path)); });
    EXPECT_EQ(read_file(path).substr(0, 5), "ONE\r\n");
}

TEST(ScreenStatements, CursorColoursZonesAndClear) {
    ConsoleRun run(console_program("screen_output.vas"));
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.row(0), "");  // the clear took "gone"
    EXPECT_EQ(run.row(2), "    yellow");
    EXPECT_EQ(run.attr(2, 4), 0x1E);
    EXPECT_EQ(run.integer(1), 3);
    EXPECT_EQ(run.integer(2), 11);
    EXPECT_EQ(run.row(4), "ab            c             z");
    EXPECT_EQ(run.attr(4, 0), 0x9C);  // foreground 28 on background 1: blink, bright, red
    EXPECT_EQ(run.row(5), "here");    // row 99 left the cursor where it was
    EXPECT_TRUE(run.machine.screen.cursor_hidden() == false);
}

TEST(Mouse, AbsentAndPresent) {
    ConsoleRun absent(console_program("mouse.vas"));
    EXPECT_EQ(absent.integer(1), 0);
    EXPECT_EQ(absent.integer(2), -1);
    EXPECT_EQ(absent.integer(3), -1);
    EXPECT_EQ(absent.integer(4), 0);
    ConsoleRun present(console_program("mouse.vas"), "{Mouse 80 16}{Click}", [](platform::Machine& m) {
        m.mouse.installed = true;
    });
    EXPECT_EQ(present.integer(1), -1);
    // The reset centred the pointer before the script moved it: the script runs at polling points.
    EXPECT_EQ(present.machine.mouse.screen_mask(), 0xFFFF);
    EXPECT_EQ(present.machine.mouse.cursor_mask(), 0xFF00);
    EXPECT_EQ(present.machine.mouse.hide_count(), -2);  // shown once by the reset, hidden twice at the end
}

TEST(ChannelPrint, NoSuchChannelIsTrappable) {
    ConsoleRun run(console_program("channel_errors.vas"));
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_FLOAT_EQ(run.real(1), 1002.0f);
    EXPECT_FLOAT_EQ(run.real(2), 1002.0f);
}

TEST(ScreenMode, AModeNoAdapterHasIsRefused) {
    ConsoleRun run(console_program("graphics_mode.vas"));
    EXPECT_EQ(run.result.error_code, 1023);
    EXPECT_NE(run.err.find("screen mode 5 is not available"), std::string::npos) << run.err;
    EXPECT_NE(run.row(0).find("runtime error 1023"), std::string::npos) << run.row(0);
}

}  // namespace
}  // namespace vex::test
