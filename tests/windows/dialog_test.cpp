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
        {icon, {"0", "0", "", "1", ""}},  // the icon ends it as a button does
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

}  // namespace
}  // namespace vex::test
