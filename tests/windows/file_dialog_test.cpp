// The file dialogs over a prepared folder tree: names chosen by keys and by
// the mouse, the accept check, the lists the DOS layer fills, and where the
// current directory is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ui_run.h"

namespace vex::test {
namespace {

constexpr uint16_t kR1 = 2;

// Mixed case, a long name with its alias, a subdirectory with two files
// and an empty one.
std::string make_tree() {
    const std::string dir = make_temp_dir();
    std::filesystem::create_directories(dir + "/SUB");
    std::filesystem::create_directories(dir + "/Other");
    for (const char* f : {"readme.txt", "Notes.TXT", "a long name.txt", "prog.bas", "SUB/inner.txt", "SUB/two.txt"}) {
        write_file(dir + "/" + f, "x");
    }
    return dir;
}

struct Case {
    const char* which;  // open or save
    std::string keys;
    // OK (102), Cancel (103), the name (100), the directory (101), and the
    // current directory afterwards.
    std::vector<std::string> read;
};

TEST(FileDialog, NamesChosenByKeysAndMouse) {
    const std::string tree = make_tree();
    const std::string del5 = "{Del}{Del}{Del}{Del}{Del}";
    const std::string into_sub = "{Tab}{Tab}{Tab}{Tab}{Down}{Down}{Down}{Enter}";  // the directory list's SUB
    const Case cases[] = {
        {"open", "readme.txt{Enter}", {"1", "0", "readme.txt", "", "C:\\"}},
        // Refused names stay in the field; Cancel ends it.
        {"open", "nothere.txt{Enter}{Tab}{Tab}{Tab}{Enter}", {"0", "1", "nothere.txt", "", "C:\\"}},
        // OK pressed with a refused name ends it all the same, OK not set.
        {"open", "nothere.txt{Tab}{Tab}{Enter}", {"0", "0", "nothere.txt", "", "C:\\"}},
        // A key typed at once after Enter goes to the dialog, not the field: the user waits.
        {"open", "SUB\\*.TXT{Enter}{Wait 100}" + del5 + "two.txt{Enter}", {"1", "0", "two.txt", "C:\\SUB", "C:\\SUB"}},
        // Into SUB from the directory list, then a double click on a file.
        {"open", into_sub + mouse_at(5, 10) + "{Click}{Click}", {"1", "0", "TWO.TXT", "C:\\SUB", "C:\\SUB"}},
        // A single click only puts the name into the field.
        {"open", mouse_at(5, 10) + "{Click}{Tab}{Enter}", {"1", "0", "NOTES.TXT", "", "C:\\"}},
        {"save", "{Enter}", {"1", "0", "NEW.TXT", "SUB", "C:\\SUB"}},  // save accepts a new name
        // The save dialog leaves a name with a directory as typed and stays where it is.
        {"save", del5 + del5 + "..\\x.txt{Enter}", {"1", "0", "..\\x.txt", "..", "C:\\SUB"}},
    };
    for (const Case& c : cases) {
        UiRun run(windows_program("dialogs.vas"), "{WaitText filename}" + c.keys, std::string(c.which), tree);
        ASSERT_EQ(run.result.error_code, 0) << run.err;
        std::vector<std::string> got;
        for (uint16_t k = 0; k < 5; ++k) got.push_back(run.string(static_cast<uint16_t>(kR1 + k)));
        EXPECT_EQ(got, c.read) << c.keys;
        EXPECT_EQ(run.rows(1, 22), std::string(22, '\n')) << c.keys;  // the screen put back
    }
}

TEST(FileDialog, ListsOfTheTreeAndAPatternTyped) {
    const std::string tree = make_tree();
    UiRun run(windows_program("dialogs.vas"), "{WaitText filename}*.BAS{Enter}", "open", tree);
    // The dialog is still open when the keys run out.
    EXPECT_EQ(run.rows(1, 21),
              " ┌───────────────────────Open────────────────────────┐\n"
              " │                                                   │\n"
              " │   filename                       ┌──────┐         │\n"
              " │  ┌────────────────────────────┐  │  OK  │         │\n"
              " │  │*.BAS                       │  └──────┘         │\n"
              " │  └────────────────────────────┘                   │\n"
              " │                                  ┌──────────┐     │\n"
              " │  ┌─────────────↑                 │  Cancel  │     │\n"
              " │  │PROG.BAS     │                 └──────────┘     │\n"
              " │  │             │                                  │\n"
              " │  │             │   ┌────────────────↑  ┌──────↑   │\n"
              " │  │             │   │C:              │  │A:    │   │\n"
              " │  │             │   │ OTHER          │  │B:    │   │\n"
              " │  │             │   │ SUB            │  │C:    │   │\n"
              " │  │             │   │                │  │D:    │   │\n"
              " │  │             │   │                │  │E:    │   │\n"
              " │  │             │   │                │  └──────↓   │\n"
              " │  │             │   │                │             │\n"
              " │  └─────────────↓   └────────────────↓             │\n"
              " │                                                   │\n"
              " └───────────────────────────────────────────────────┘\n");

    // From SUB, the drive entry C: of the directory list goes back to the root.
    UiRun back(windows_program("dialogs.vas"), "{WaitText filename}" + mouse_at(24, 12) + "{Click}", "save", tree);
    // The file list holds what DOS finds, in its order: the long name under
    // its short alias.
    std::vector<std::string> found;
    platform::FindState state;
    platform::FoundEntry entry;
    for (auto e = back.machine.dos.find_first("C:\\*.TXT", 0, state, entry); e == platform::DosError::kNone;
         e = back.machine.dos.find_next(state, entry)) {
        entry.name.resize(13, ' ');
        found.push_back(entry.name);
    }
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(std::count_if(found.begin(), found.end(), [](const std::string& n) { return n.find('~') != n.npos; }), 1);
    const auto row = [](const std::string& name, const std::string& rest) { return " │  │" + name + rest + "\n"; };
    EXPECT_EQ(back.rows(8, 11), " │  ┌─────────────↑                 │  Cancel  │     │\n" +
                                    row(found[0], "│                 └──────────┘     │") +
                                    row(found[1], "│   C:\\                            │") +
                                    row(found[2], "│   ┌────────────────↑  ┌──────↑   │"));
    EXPECT_EQ(back.rt.machine.dos.current_directory_text(), "C:\\");
}

TEST(FileDialog, AFolderOfThousandsListsWhatFitsAndScrolls) {
    const std::string dir = make_temp_dir();
    for (int i = 0; i < 3000; ++i) write_file(dir + "/F" + std::to_string(10000 + i) + ".TXT", "");
    // Into the file list, then 15 rows down: the list scrolls by the rows past its ten.
    std::string keys = "{WaitText filename}{Tab}";
    for (int i = 0; i < 15; ++i) keys += "{Down}";
    const auto start = std::chrono::steady_clock::now();
    UiRun run(windows_program("dialogs.vas"), keys, "open", dir);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(2));
    const windows::ItemText& list = run.rt.ui.dialog.texts[3];
    // 8192 bytes hold 744 names of ten characters, each with its NUL, and the closing NUL.
    EXPECT_EQ(list.count, 744);
    EXPECT_EQ(list.selection, 14);
    EXPECT_EQ(list.top, 5);
    EXPECT_EQ(run.rows(9, 10),
              " │  │F10005.TXT   │                 └──────────┘     │\n"
              " │  │F10006.TXT   │                                  │\n");

    // The arrows on the list's right edge scroll it a row a click.
    const std::string down = mouse_at(17, 19) + "{Click}{Wait 50}", up = mouse_at(17, 8) + "{Click}{Wait 50}";
    UiRun arrows(windows_program("dialogs.vas"), "{WaitText filename}" + down + down + down + up, "open", dir);
    EXPECT_EQ(arrows.rt.ui.dialog.texts[3].top, 2);
    EXPECT_EQ(arrows.rows(9, 9), " │  │F10002.TXT   │                 └──────────┘     │\n");
}

}  // namespace
}  // namespace vex::test
