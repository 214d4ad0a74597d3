// The terminal front end in a real terminal: each program runs in a tmux
// pane, driven with tmux's keys; what tmux shows is compared with the
// headless screen dump of the same run, and the terminal must be as before
// after every way the program ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/test_support.h"
#include "terminal/tmux_pane.h"

namespace vex::test {
namespace {

bool tmux_installed() { return run_process("tmux -V >/dev/null 2>&1").exit_status == 0; }

class TerminalTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmux_installed()) << "tmux is not installed (scripts/install-deps.sh installs it)";
        dir_ = make_temp_dir();
        ASSERT_FALSE(dir_.empty());
    }

    // The launcher file of tests/programs/terminal/NAME.vas.
    std::string program(const std::string& name) {
        const std::string exe = dir_ + "/" + std::filesystem::path(name).filename().string() + ".exe";
        const ProcessResult r = run_process(std::string(VEX_VEXASM) + " " + VEX_SOURCE_DIR +
                                            "/tests/programs/" + name + ".vas -o " + exe + " 2>&1");
        EXPECT_EQ(r.exit_status, 0) << r.out;
        return exe;
    }

    // The pane's script: the terminal's settings before and after, then the
    // exit status, then a line in default colours; the pane stays open.
    std::unique_ptr<TmuxPane> start(const std::string& exe, const std::string& options = "", int columns = 80,
                                    int rows = 25) {
        const std::string script = "stty -g > " + dir_ + "/before; " + VEX_RUNVEX + " --frontend=terminal " +
                                   options + " " + exe + "; echo EXIT:$?; stty -g > " + dir_ +
                                   "/after; echo AFTER; exec sleep 60";
        auto pane = std::make_unique<TmuxPane>(script, columns, rows);
        EXPECT_TRUE(pane->started());
        return pane;
    }

    // The same program headless with a key script: its text and attribute dumps.
    void headless_dumps(const std::string& exe, const std::string& keys, std::string& text, std::string& attrs) {
        const ProcessResult r = run_process(std::string(VEX_RUNVEX) + " --frontend=headless --mirror=off --mouse --keys=" +
                                            shell_quote(keys) + " --dump-screen=" + dir_ + "/dump.txt" +
                                            " --dump-screen-attrs=" + dir_ + "/dump.attr " + exe);
        EXPECT_EQ(r.exit_status, 0) << r.err;
        text = read_file(dir_ + "/dump.txt");
        attrs = read_file(dir_ + "/dump.attr");
    }

    // Exit status the pane's script printed; -1 when the program did not end.
    int exit_status(TmuxPane& pane) {
        if (!pane.wait_for("AFTER")) return -1;
        const std::string text = pane.text();
        const size_t at = text.find("EXIT:");
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 5);
    }

    // The terminal as it was: main screen, cursor shown, no mouse reporting,
    // autowrap on, the same line settings, and default colours after it.
    void expect_restored(TmuxPane& pane) {
        EXPECT_EQ(pane.format("#{alternate_on}"), "0");
        EXPECT_EQ(pane.format("#{cursor_flag}"), "1");
        EXPECT_EQ(pane.format("#{wrap_flag}"), "1");
        EXPECT_EQ(pane.format("#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}"), "0000");
        const std::string before = read_file(dir_ + "/before");
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(before, read_file(dir_ + "/after")) << "stty settings differ";
        const std::string shown = pane.text_with_attributes();
        const size_t at = shown.find("AFTER");
        ASSERT_NE(at, std::string::npos);
        const size_t line_start = shown.rfind('\n', at);
        const std::string line = shown.substr(line_start == std::string::npos ? 0 : line_start + 1,
                                              at - (line_start == std::string::npos ? 0 : line_start + 1));
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << "colours still set before AFTER";
    }

    // Waits until runvex has taken the terminal (raw mode, alternate screen):
    // keys sent before would meet the line discipline instead.
    bool wait_until_running(TmuxPane& pane) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (pane.format("#{alternate_on}") != "1") {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // The process id of runvex in the pane.
    int runvex_pid(TmuxPane& pane) {
        const std::string shell = pane.format("#{pane_pid}");
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const std::string stat = read_file(entry.path().string() + "/stat");
            const size_t close = stat.rfind(')');
            if (close == std::string::npos || stat.find("(runvex)") == std::string::npos) continue;
            int ppid = 0;
            char state = 0;
            if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && std::to_string(ppid) == shell) {
                return std::atoi(entry.path().filename().c_str());
            }
        }
        return -1;
    }

    std::string dir_;
};

TEST_F(TerminalTest, ColoursAndBoxDrawingShowAsTheHeadlessDump) {
    const std::string exe = program("terminal/colours");
    std::string text, attrs;
    headless_dumps(exe, "{Wait 50}", text, attrs);
    for (const char* blink : {"--blink=blink", "--blink=bright"}) {
        SCOPED_TRACE(blink);
        auto pane = start(exe, blink);
        ASSERT_TRUE(pane->wait_for("Press a key"));
        const PaneScreen shown = parse_pane(pane->text_with_attributes());
        EXPECT_EQ(pane_text(shown), text);
        EXPECT_EQ(pane_attributes(shown), attrs);
        // Bit 7 of the blinking line: blink, or a bright red background.
        const PaneCell& b = shown[11][4];
        EXPECT_EQ(b.glyph, "l");
        EXPECT_EQ(b.fg, 14);
        EXPECT_EQ(b.blink, std::string(blink) == "--blink=blink");
        EXPECT_EQ(b.bg, std::string(blink) == "--blink=blink" ? 4 : 12);
        // The cursor after "Press a key", shown.
        EXPECT_EQ(pane->format("#{cursor_x},#{cursor_y},#{cursor_flag}"), "11,23,1");
        pane->keys("x");
        EXPECT_EQ(exit_status(*pane), 0);
        expect_restored(*pane);
    }
}

TEST_F(TerminalTest, KeysArriveWithTheirPcCodes) {
    auto pane = start(program("terminal/keys"));
    ASSERT_TRUE(wait_until_running(*pane));
    // tmux sends each key in the form its terminal type uses.
    const struct {
        const char* tmux_key;
        const char* line;
    } cases[] = {
        {"a", " 1  97"},          {"Enter", " 1  13"},      {"Tab", " 1  9"},         {"BSpace", " 1  8"},
        {"Escape", " 1  27"},     {"C-a", " 1  1"},         {"Up", " 2  0  72"},      {"Down", " 2  0  80"},
        {"Left", " 2  0  75"},    {"Right", " 2  0  77"},   {"Home", " 2  0  71"},    {"End", " 2  0  79"},
        {"PageUp", " 2  0  73"},  {"PageDown", " 2  0  81"}, {"IC", " 2  0  82"},     {"DC", " 2  0  83"},
        {"F1", " 2  0  59"},      {"F5", " 2  0  63"},      {"F10", " 2  0  68"},     {"F12", " 2  0  134"},
        {"C-Up", " 2  0  141"},   {"C-Right", " 2  0  116"}, {"M-x", " 2  0  45"},    {"M-F4", " 2  0  107"},
    };
    std::string expected;
    int row = 0;
    for (const auto& c : cases) {
        pane->keys(c.tmux_key);
        expected += c.line;
        expected += "\n";
        ++row;
        // Escape waits for the sequence timeout before it counts.
        if (std::string(c.tmux_key) == "Escape") std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    std::string got;
    while (std::chrono::steady_clock::now() < deadline) {
        got = pane->text();
        size_t lines = 0, pos = 0;
        std::string head;
        for (; lines < static_cast<size_t>(row) && pos < got.size(); ++lines) {
            const size_t nl = got.find('\n', pos);
            std::string line = got.substr(pos, nl - pos);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            head += line + "\n";
            pos = nl == std::string::npos ? got.size() : nl + 1;
        }
        got = head;
        if (got == expected) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_EQ(got, expected);
    // Ctrl-L clears and starts at the top; text typed as UTF-8.
    pane->keys("C-l");
    pane->literal("\xc3\xa9\xe2\x96\x91");  // é and ░
    EXPECT_TRUE(pane->wait_for(" 1  130\n 1  176\n"));
    pane->keys("C-q");
    EXPECT_EQ(exit_status(*pane), 0);
    expect_restored(*pane);
}

TEST_F(TerminalTest, MenuByKeysAndByMouseShowsAsHeadless) {
    const std::string exe = program("terminal/menu");
    std::string text, attrs;
    headless_dumps(exe, "{Down}{Down}{Enter}{Wait 50}", text, attrs);
    auto pane = start(exe);
    ASSERT_TRUE(pane->wait_for("Menu"));
    // The program reset the mouse: the terminal reports it.
    EXPECT_EQ(pane->format("#{mouse_any_flag}#{mouse_sgr_flag}"), "11");
    pane->keys("Down Down Enter");
    ASSERT_TRUE(pane->wait_for("You chose: Print"));
    PaneScreen shown = parse_pane(pane->text_with_attributes());
    EXPECT_EQ(pane_text(shown), text);
    // The pointer cell shows inverted; every other cell as headless.
    std::string tmux_attrs = pane_attributes(shown);
    EXPECT_EQ(tmux_attrs.size(), attrs.size());
    int differing = 0;
    for (size_t i = 0; i + 1 < attrs.size() && i + 1 < tmux_attrs.size(); i += 2) {
        if (attrs.compare(i, 2, tmux_attrs, i, 2) != 0) ++differing;
    }
    EXPECT_LE(differing, 1);

    // A left click on "Open" (row 8, columns 31 to 49), as SGR reports.
    pane->bytes("\x1b[<0;35;8M\x1b[<0;35;8m");
    ASSERT_TRUE(pane->wait_for("You chose: Open"));
    shown = parse_pane(pane->text_with_attributes());
    // The pointer is drawn where the click was: its cell's attribute inverted.
    EXPECT_EQ(shown[7][34].glyph, "e");  // " Open" from column 32: the e of Open is column 35
    EXPECT_EQ(shown[7][34].attribute(), static_cast<uint8_t>(0x30 ^ 0xFF));
    pane->keys("Escape");
    EXPECT_EQ(exit_status(*pane), 0);
    expect_restored(*pane);
}

TEST_F(TerminalTest, TheMouseDrivesTheMenuBarAndButtons) {
    const std::string exe = program("windows/menu");
    {
        auto pane = start(exe);
        ASSERT_TRUE(pane->wait_for("ready"));
        // The title Edit (columns 6 to 9 of row 1), then Paste in its drop-down (row 3).
        pane->bytes("\x1b[<0;7;1M\x1b[<0;7;1m");
        ASSERT_TRUE(pane->wait_for("│Paste│"));
        pane->bytes("\x1b[<0;8;3M\x1b[<0;8;3m");
        EXPECT_TRUE(pane->wait_for("chose P"));
        EXPECT_EQ(exit_status(*pane), 0);
        expect_restored(*pane);
    }
    auto pane = start(exe);
    ASSERT_TRUE(pane->wait_for("Quit"));
    pane->bytes("\x1b[<0;63;21M\x1b[<0;63;21m");  // the Quit button
    EXPECT_TRUE(pane->wait_for("chose Q"));
    EXPECT_EQ(exit_status(*pane), 0);
}

TEST_F(TerminalTest, TheMouseAndKeysEndAMessageBox) {
    const std::string exe = program("terminal/dialog");
    // Yes, No and Cancel on row 17 (1-based): No spans columns 30 to 35.
    const struct Case {
        std::string sgr, keys, states;
    } cases[] = {
        {"\x1b[<0;32;17M\x1b[<0;32;17m", "", "010"},
        {"", "Tab Tab Enter", "001"},
    };
    for (const Case& c : cases) {
        auto pane = start(exe);
        ASSERT_TRUE(pane->wait_for("Question"));
        ASSERT_TRUE(wait_until_running(*pane));
        if (!c.sgr.empty()) pane->bytes(c.sgr);
        if (!c.keys.empty()) pane->keys(c.keys);
        EXPECT_TRUE(pane->wait_for("yes no cancel: " + c.states)) << pane->text();
        EXPECT_EQ(exit_status(*pane), 0);
        expect_restored(*pane);
    }
}

TEST_F(TerminalTest, TheMouseChoosesAFileInTheFileDialog) {
    const std::string tree = dir_ + "/tree";
    std::filesystem::create_directories(tree + "/SUB");
    for (const char* f : {"top.txt", "SUB/inner.txt", "SUB/two.txt"}) write_file(tree + "/" + f, "x");
    auto pane = start(program("terminal/file_dialog"), "--drive=C:" + tree);
    ASSERT_TRUE(pane->wait_for("TOP.TXT"));
    ASSERT_TRUE(wait_until_running(*pane));
    // SUB in the directory list (row 14, from column 23) moves into it at once.
    pane->bytes("\x1b[<0;24;14M\x1b[<0;24;14m");
    ASSERT_TRUE(pane->wait_for("C:\\SUB")) << pane->text();
    ASSERT_TRUE(pane->wait_for("TWO.TXT")) << pane->text();
    // A double click on its second file (row 11) chooses it, even when both
    // clicks come in one read of the terminal.
    pane->bytes("\x1b[<0;8;11M\x1b[<0;8;11m\x1b[<0;8;11M\x1b[<0;8;11m");
    EXPECT_TRUE(pane->wait_for("chose 1 TWO.TXT C:\\SUB")) << pane->text();
    EXPECT_EQ(exit_status(*pane), 0);
    expect_restored(*pane);
}

TEST_F(TerminalTest, EditorScreenAndCursorFollowTheKeys) {
    const std::string exe = program("terminal/editor");
    std::string text, attrs;
    headless_dumps(exe, "Hello{Enter}World{Left}{Left}X{Up}{End}!{Home}{Del}{Down}{Right}{Right}{Wait 50}", text, attrs);
    auto pane = start(exe);
    ASSERT_TRUE(pane->wait_for("EDIT"));
    pane->literal("Hello");
    pane->keys("Enter");
    pane->literal("World");
    pane->keys("Left Left X Up End ! Home DC Down Right Right");
    ASSERT_TRUE(pane->wait_for("Row 2   Col 3"));
    const PaneScreen shown = parse_pane(pane->text_with_attributes());
    EXPECT_EQ(pane_text(shown), text);
    EXPECT_EQ(pane_attributes(shown), attrs);
    EXPECT_EQ(pane->format("#{cursor_x},#{cursor_y},#{cursor_flag}"), "2,2,1");
    pane->keys("Escape");
    EXPECT_EQ(exit_status(*pane), 0);
    expect_restored(*pane);
}

TEST_F(TerminalTest, SmallTerminalWaitsForEnlargement) {
    auto pane = start(program("terminal/colours"), "", 60, 20);
    ASSERT_TRUE(pane->wait_for("The terminal is 60x20;"));
    EXPECT_NE(pane->text().find("needs 80x25"), std::string::npos);
    pane->resize(100, 30);
    ASSERT_TRUE(pane->wait_for("Press a key"));
    // The screen at the top left of the larger terminal.
    const std::string shown = pane->text();
    EXPECT_EQ(shown.rfind("\xe2\x95\x94", 0), 0u) << shown;  // ╔ in the first cell
    pane->keys("x");
    EXPECT_EQ(exit_status(*pane), 0);
    expect_restored(*pane);
}

TEST_F(TerminalTest, RuntimeErrorMessageShowsAfterTheTerminalIsBack) {
    auto pane = start(program("console/graphics_mode"));
    ASSERT_TRUE(pane->wait_for("Waiting for input"));
    pane->keys("Enter");
    const int status = exit_status(*pane);
    EXPECT_NE(status, 0);
    const std::string shown = pane->text();
    EXPECT_NE(shown.find("runtime error"), std::string::npos) << shown;
    EXPECT_NE(shown.find("screen mode 5 is not"), std::string::npos) << shown;
    expect_restored(*pane);
}

TEST_F(TerminalTest, BreaksAndSignalsRestoreTheTerminal) {
    const std::string exe = program("terminal/menu");
    const struct {
        const char* what;
        int signal;  // 0: Ctrl-C typed
        int status;
    } endings[] = {
        {"Ctrl-C", 0, 128 + SIGINT},
        {"SIGTERM", SIGTERM, 128 + SIGTERM},
        {"SIGHUP", SIGHUP, 128 + SIGHUP},
        {"crash", SIGSEGV, 128 + SIGSEGV},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.what);
        auto pane = start(exe);
        ASSERT_TRUE(pane->wait_for("Menu"));
        EXPECT_EQ(pane->format("#{alternate_on}#{mouse_any_flag}"), "11");
        if (e.signal == 0) {
            pane->keys("C-c");
        } else {
            const int pid = runvex_pid(*pane);
            ASSERT_GT(pid, 0);
            ::kill(pid, e.signal);
        }
        EXPECT_EQ(exit_status(*pane), e.status);
        expect_restored(*pane);
    }
}

TEST_F(TerminalTest, PollingForKeysIdles) {
    auto pane = start(program("terminal/keys"));
    ASSERT_TRUE(wait_until_running(*pane));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int pid = runvex_pid(*pane);
    ASSERT_GT(pid, 0);
    const auto cpu_ticks = [pid] {
        const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
        const size_t close = stat.rfind(')');
        unsigned long utime = 0, stime = 0;
        std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
        return utime + stime;
    };
    const unsigned long before = cpu_ticks();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const unsigned long used = cpu_ticks() - before;
    // A second of polling costs well under a third of a core.
    EXPECT_LT(used, static_cast<unsigned long>(::sysconf(_SC_CLK_TCK) / 3)) << used << " ticks";
    // And keys still come at once.
    pane->keys("z");
    EXPECT_TRUE(pane->wait_for(" 1  122", 1000));
    pane->keys("C-q");
    EXPECT_EQ(exit_status(*pane), 0);
}

}  // namespace
}  // namespace vex::test
