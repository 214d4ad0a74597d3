// The window front end on a real display server: programs run in a window on
// an Xvfb of the test's own, driven with xdotool; the window's picture is
// compared with the headless PNG dump of the same run, scaled by ImageMagick.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "sound/audio_measure.h"
#include "support/test_support.h"
#include "terminal/tmux_pane.h"
#include "window/x_display.h"

namespace vex::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 1600, kScreenHeight = 1200;
constexpr double kStartSeconds = 10;
constexpr double kEndSeconds = 10;

// The text cursor of picture.vas: row 3, column 35 (cells of 9x16 pixels).
constexpr int kCursorX = 34 * 9, kCursorY = 2 * 16;

bool same_outside_cursor(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const bool cursor = x >= kCursorX && x < kCursorX + 9 && y >= kCursorY && y < kCursorY + 16;
            if (!cursor && a.at(x, y) != b.at(x, y)) return false;
        }
    }
    return true;
}

// Every row of `shown` is the row of `expected` at its place or one row away
// (scalers round a non-whole step either way); columns must match exactly.
bool rows_match_within_one(const Picture& shown, const Picture& expected) {
    if (shown.width != expected.width || shown.height != expected.height) return false;
    const auto row_equal = [&](int y, int ey) {
        if (ey < 0 || ey >= expected.height) return false;
        for (int x = 0; x < shown.width; ++x) {
            if (shown.at(x, y) != expected.at(x, ey)) return false;
        }
        return true;
    };
    for (int y = 0; y < shown.height; ++y) {
        if (!row_equal(y, y) && !row_equal(y, y - 1) && !row_equal(y, y + 1)) return false;
    }
    return true;
}

struct Area {
    int x, y, width, height;
};

// How long the blinking in `area` of the window stays in one phase: timed
// from the first change seen to the last over some 3 s, where a change is
// `colour` appearing or going. 0 when fewer than 8 changes came.
double phase_seconds(XDisplay& display, unsigned long window, Area area, uint32_t colour) {
    const auto shown = [&] {
        const Picture p = display.grab_part(window, area.x, area.y, area.width, area.height);
        return std::find(p.pixels.begin(), p.pixels.end(), colour) != p.pixels.end();
    };
    std::vector<double> changes;
    bool was = shown();
    const Clock::time_point t0 = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - t0).count() < 3) {
        const bool is = shown();
        if (is != was) changes.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        was = is;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (changes.size() < 8) return 0;
    return (changes.back() - changes.front()) / static_cast<double>(changes.size() - 1);
}

bool installed(const std::string& tool) {
    return run_process("command -v " + tool + " >/dev/null 2>&1").exit_status == 0;
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        // Only a machine where no display server starts skips; wherever one
        // starts, the tools that drive and watch the window must be there.
        if (!XDisplay::xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
        dir_ = make_temp_dir();
        ASSERT_FALSE(dir_.empty());
        display_ = std::make_unique<XDisplay>(kScreenWidth, kScreenHeight);
        if (!display_->started()) GTEST_SKIP() << "no X server starts here (Xvfb did not)";
        for (const char* tool : {"xdotool", "xwd", "convert"}) {
            ASSERT_TRUE(installed(tool)) << tool << " is not installed (scripts/install-deps.sh installs it)";
        }
    }

    // The launcher file of tests/programs/NAME.vas.
    std::string program(const std::string& name) {
        const std::string exe = dir_ + "/" + std::filesystem::path(name).filename().string() + ".exe";
        const ProcessResult r = run_process(std::string(VEX_VEXASM) + " " + VEX_SOURCE_DIR + "/tests/programs/" + name +
                                            ".vas -o " + exe + " 2>&1");
        EXPECT_EQ(r.exit_status, 0) << r.out;
        return exe;
    }

    // The program in a window, run in the test's folder; its window, once shown.
    std::unique_ptr<Child> start(const std::string& exe, const std::string& options, unsigned long& window,
                                 const std::string& env = "") {
        // exec: the child's process is the run itself, for its CPU time. In
        // a sanitizer build the leak check stays off for runs in a window:
        // the X input method modules, the desktop bus and the GL driver that
        // SDL brings keep blocks of their own to the end. Every other run,
        // and this test program, is still checked.
        auto child = std::make_unique<Child>("cd " + shell_quote(dir_) + " && " + display_->env() + env +
                                                 "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" exec " +
                                                 VEX_RUNVEX + " --frontend=window " + options + " " + exe,
                                             dir_ + "/window.out", dir_ + "/window.err");
        window = display_->find_window("runvex ", kStartSeconds);
        EXPECT_NE(window, 0u) << "no window; " << read_file(dir_ + "/window.err");
        // Keys go where the pointer is: put it over the window.
        display_->xdotool("mousemove --window " + std::to_string(window) + " 5 5");
        return child;
    }

    // The same program headless in the test's folder, with a key script.
    void headless(const std::string& exe, const std::string& keys, const std::string& options) {
        const ProcessResult r = run_process("cd " + shell_quote(dir_) + " && " + VEX_RUNVEX +
                                            " --frontend=headless --mirror=off --mouse --keys=" + shell_quote(keys) +
                                            " " + options + " " + exe);
        EXPECT_EQ(r.exit_status, 0) << r.err;
    }

    // Grabs the window until `good` holds for its picture, for at most `seconds`.
    // Generous: each grab is a few processes, slow on a loaded or sanitized run,
    // and a good picture ends the wait at once.
    bool picture_becomes(unsigned long window, const std::function<bool(const Picture&)>& good, double seconds = 15) {
        const Clock::time_point start = Clock::now();
        while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
            const Picture p = display_->grab(window, dir_);
            last_size_ = std::to_string(p.width) + "x" + std::to_string(p.height);
            if (good(p)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return false;
    }

    std::string dir_;
    std::unique_ptr<XDisplay> display_;
    std::string last_size_;  // of the last picture grabbed, for failure messages
};

TEST_F(WindowTest, PictureIsTheHeadlessDumpScaledAndTheScreenshotKeyWritesIt) {
    const std::string exe = program("window/picture");
    headless(exe, "x", "--dump-screen-png=" + dir_ + "/dump.png");
    const Picture dump = read_picture(dir_ + "/dump.png");
    ASSERT_EQ(dump.width, 720);
    ASSERT_EQ(dump.height, 400);

    // Square pixels at 2x: every pixel doubled, exactly (once the blinking
    // cursor is in its visible phase, as in the dump).
    {
        const Picture doubled = read_picture(dir_ + "/dump.png", "-sample 200%");
        unsigned long w = 0;
        auto child = start(exe, "--aspect=square --scale=2", w);
        EXPECT_TRUE(picture_becomes(w, [&](const Picture& p) { return p.pixels == doubled.pixels; })) << last_size_;
        display_->xdotool("key alt+F12");
        // The file is whole once the run says it wrote it.
        const Clock::time_point t = Clock::now();
        while (read_file(dir_ + "/window.err").find("screenshot runvex-1.png\n") == std::string::npos &&
               Clock::now() - t < std::chrono::seconds(10)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const std::string shot = dir_ + "/runvex-1.png";
        // The screenshot is the picture at its own size, in the cursor's phase of the moment.
        EXPECT_TRUE(same_outside_cursor(read_picture(shot), dump));
        // The cursor (white in a blank cell of white on blue) blinks at the
        // adapter's rate: a phase of 8 frames at 70 a second.
        EXPECT_NEAR(phase_seconds(*display_, w, {kCursorX * 2, kCursorY * 2, 18, 32}, 0xFFFFFF), 8 / 70.0, 0.015);
        display_->xdotool("key x");
        EXPECT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");
    }
    // A 4:3 monitor at 1x: 400 rows shown on 540.
    {
        const Picture stretched = read_picture(dir_ + "/dump.png", "-sample 720x540!");
        unsigned long w = 0;
        auto child = start(exe, "--scale=1", w);
        EXPECT_TRUE(picture_becomes(w, [&](const Picture& p) { return rows_match_within_one(p, stretched); }))
            << last_size_;
        display_->xdotool("key x");
        EXPECT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");
    }
}

TEST_F(WindowTest, GraphicsModeIsTheHeadlessDumpScaled) {
    const std::string exe = program("window/graphics");
    headless(exe, "x", "--dump-screen-png=" + dir_ + "/dump.png");
    const Picture dump = read_picture(dir_ + "/dump.png");
    ASSERT_EQ(dump.width, 640);
    ASSERT_EQ(dump.height, 480);
    // 640x480 is already a 4:3 monitor's shape: at 2x every pixel is doubled.
    const Picture doubled = read_picture(dir_ + "/dump.png", "-sample 200%");
    unsigned long w = 0;
    auto child = start(exe, "--scale=2", w);
    EXPECT_TRUE(picture_becomes(w, [&](const Picture& p) { return p.pixels == doubled.pixels; })) << last_size_;
    display_->xdotool("key x");
    EXPECT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");
}

TEST_F(WindowTest, AutoTakesTheWindowWhenOneOpensElseGoesOn) {
    const std::string exe = program("window/picture");
    {
        // Standard output is no terminal here: a display is what makes the window.
        Child child("cd " + shell_quote(dir_) + " && " + display_->env() +
                        "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" exec " + VEX_RUNVEX + " " + exe,
                    dir_ + "/auto.out", dir_ + "/auto.err");
        const unsigned long w = display_->find_window("runvex ", kStartSeconds);
        ASSERT_NE(w, 0u) << read_file(dir_ + "/auto.err");
        display_->xdotool("mousemove --window " + std::to_string(w) + " 5 5 key x");
        EXPECT_EQ(child.wait(kEndSeconds), 0) << read_file(dir_ + "/auto.err");
        // Nothing mirrored: the window showed the run.
        EXPECT_EQ(read_file(dir_ + "/auto.out"), "");
    }
    {
        // A display named that does not open (no server has number 1600
        // here: our Xvfb picks a free one): headless, the keys from
        // standard input, the screen mirrored; the window's failure unsaid.
        const ProcessResult r = run_process(
            "cd " + shell_quote(dir_) + " && DISPLAY=:1600 WAYLAND_DISPLAY= " + VEX_RUNVEX + " " + exe, "x");
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_NE(r.out.find("ready"), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find("window"), std::string::npos) << r.err;
    }
    // Asked for, the window that does not open means no run (SDL's drivers
    // that show nothing do not count), at once.
    for (const char* env : {"DISPLAY=:1600 WAYLAND_DISPLAY=", "env -u DISPLAY -u WAYLAND_DISPLAY"}) {
        SCOPED_TRACE(env);
        const ProcessResult r = run_process("cd " + shell_quote(dir_) + " && " + env + " timeout 10 " + VEX_RUNVEX +
                                            " --frontend=window " + exe + " </dev/null");
        EXPECT_EQ(r.exit_status, 2) << r.err;
        EXPECT_NE(r.err.find("no window can open"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(WindowTest, TheDemoRunsInTheWindowAsHeadless) {
    // The README's demo, as its command runs it on a desktop (the front end
    // chosen automatically), answered by keys typed into the window.
    const std::string exe = dir_ + "/DEMO.EXE";
    const ProcessResult made =
        run_process(std::string(VEX_VEXASM) + " " + VEX_SOURCE_DIR + "/examples/demo.vas -o " + exe + " 2>&1");
    ASSERT_EQ(made.exit_status, 0) << made.out;
    headless(exe, "Ann{Enter}5{WaitText (1-20)? 5}{Snap " + dir_ + "/answered.png}{Enter}", "");
    const Picture answered = read_picture(dir_ + "/answered.png");
    ASSERT_EQ(answered.width, 720);
    Child child("cd " + shell_quote(dir_) + " && " + display_->env() +
                    "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" exec " + VEX_RUNVEX +
                    " --aspect=square --scale=1 " + exe,
                dir_ + "/demo.out", dir_ + "/demo.err");
    const unsigned long w = display_->find_window("runvex ", kStartSeconds);
    ASSERT_NE(w, 0u) << read_file(dir_ + "/demo.err");
    display_->xdotool("mousemove --window " + std::to_string(w) + " 5 5");
    display_->xdotool("key --delay 30 A n n Return 5");
    EXPECT_TRUE(picture_becomes(w, [&](const Picture& p) { return p.pixels == answered.pixels; })) << last_size_;
    display_->xdotool("key Return");
    EXPECT_EQ(child.wait(kEndSeconds), 0) << read_file(dir_ + "/demo.err");
}

TEST_F(WindowTest, ATerminalRunEnteringGraphicsMovesToAWindow) {
    ASSERT_TRUE(installed("tmux")) << "tmux is not installed (scripts/install-deps.sh installs it)";
    const std::string exe = program("window/graphics");
    headless(exe, "x", "--dump-screen-png=" + dir_ + "/dump.png");
    const Picture dump = read_picture(dir_ + "/dump.png");
    ASSERT_EQ(dump.width, 640);
    const auto on_terminal = [&](const std::string& env) {
        // As in start(): no leak check of the libraries SDL brings for a window.
        return std::make_unique<TmuxPane>(env + " ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" " + VEX_RUNVEX +
                                          " --frontend=terminal --scale=1 " + exe + " 2>" + dir_ +
                                          "/terminal.err; echo EXIT:$?; exec sleep 60");
    };
    {
        // With a display: the window opens with the graphics screen, the
        // terminal is put back, and keys typed in the window reach the program.
        auto pane = on_terminal(display_->env());
        ASSERT_TRUE(pane->started());
        const unsigned long w = display_->find_window("runvex ", kStartSeconds);
        ASSERT_NE(w, 0u) << read_file(dir_ + "/terminal.err");
        EXPECT_TRUE(picture_becomes(w, [&](const Picture& p) { return p.pixels == dump.pixels; })) << last_size_;
        display_->xdotool("mousemove --window " + std::to_string(w) + " 5 5");
        display_->xdotool("key x");
        EXPECT_TRUE(pane->wait_for("EXIT:0", 10000)) << pane->text() << read_file(dir_ + "/terminal.err");
    }
    {
        // Without one the mode is refused, with the reason, after the
        // runtime error's wait for a key.
        auto pane = on_terminal("env -u DISPLAY -u WAYLAND_DISPLAY");
        ASSERT_TRUE(pane->started());
        ASSERT_TRUE(pane->wait_for("Waiting for input", 10000)) << pane->text();
        pane->keys("x");
        EXPECT_TRUE(pane->wait_for("EXIT:255", 10000)) << pane->text();
        EXPECT_NE(read_file(dir_ + "/terminal.err").find("needs a display"), std::string::npos)
            << read_file(dir_ + "/terminal.err");
    }
}

TEST_F(WindowTest, BlinkingTextBlinksUnlessTheBackgroundIsBright) {
    const std::string exe = program("window/blink");
    // The cells of "Blink": row 2, columns 2 to 6, at square 1x.
    const auto cells_hold = [](const Picture& p, uint32_t colour) {
        if (p.width != 720) return false;
        for (int y = 16; y < 32; ++y) {
            for (int x = 9; x < 54; ++x) {
                if (p.at(x, y) == colour) return true;
            }
        }
        return false;
    };
    constexpr uint32_t kYellow = 0xFFFF55, kRed = 0xAA0000, kLightRed = 0xFF5555;
    {
        unsigned long w = 0;
        auto child = start(exe, "--aspect=square --scale=1", w);
        // Both phases show, on red: the text, then the background alone.
        EXPECT_TRUE(
            picture_becomes(w, [&](const Picture& p) { return cells_hold(p, kYellow) && cells_hold(p, kRed); }));
        EXPECT_TRUE(
            picture_becomes(w, [&](const Picture& p) { return !cells_hold(p, kYellow) && cells_hold(p, kRed); }));
        // The adapter's rate: a phase of 16 frames at 70 a second.
        EXPECT_NEAR(phase_seconds(*display_, w, {9, 16, 45, 16}, kYellow), 16 / 70.0, 0.02);
        display_->xdotool("key x");
        EXPECT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");
    }
    {
        unsigned long w = 0;
        auto child = start(exe, "--aspect=square --scale=1 --blink=bright", w);
        EXPECT_TRUE(picture_becomes(w, [&](const Picture& p) { return cells_hold(p, kLightRed); }));
        // For longer than a blink phase, the text stays on its light red.
        const Clock::time_point start = Clock::now();
        while (Clock::now() - start < std::chrono::milliseconds(700)) {
            const Picture p = display_->grab(w, dir_);
            ASSERT_TRUE(cells_hold(p, kYellow) && cells_hold(p, kLightRed) && !cells_hold(p, kRed));
        }
        display_->xdotool("key x");
        EXPECT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");
    }
}

TEST_F(WindowTest, FullscreenFromTheStartAndAltEnterBack) {
    // Fullscreen is the window manager's to grant, as on a desktop.
    ASSERT_TRUE(installed("openbox")) << "openbox is not installed (scripts/install-deps.sh installs it)";
    Child wm(display_->env() + "openbox", dir_ + "/wm.out", dir_ + "/wm.err");
    ASSERT_TRUE(display_->wait_for_window_manager(kStartSeconds)) << read_file(dir_ + "/wm.err");
    const std::string exe = program("window/picture");
    unsigned long w = 0;
    auto child = start(exe, "--fullscreen", w);
    // The 4:3 picture (720x540) at 2x in the middle of 1600x1200, black bars around.
    EXPECT_TRUE(picture_becomes(w, [&](const Picture& p) {
        return p.width == kScreenWidth && p.height == kScreenHeight && p.at(79, 600) == 0 && p.at(80, 600) != 0 &&
               p.at(800, 59) == 0 && p.at(800, 60) != 0 && p.at(1519, 1139) != 0 && p.at(1520, 1139) == 0;
    })) << last_size_;
    // Alt+Enter is the window's: back to a window, and the program (which
    // ends on any key) goes on.
    display_->xdotool("key alt+Return");
    EXPECT_TRUE(picture_becomes(w, [&](const Picture& p) { return p.width < kScreenWidth && p.width > 0; }))
        << last_size_;
    EXPECT_TRUE(child->running());
    display_->xdotool("key x");
    EXPECT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");
}

TEST_F(WindowTest, AResizedWindowPlacesThePictureAsTheScaleSays) {
    const std::string exe = program("window/picture");
    headless(exe, "x", "--dump-screen-png=" + dir_ + "/dump.png");
    const Picture dump = read_picture(dir_ + "/dump.png");
    ASSERT_EQ(dump.width, 720);
    const std::set<uint32_t> palette(dump.pixels.begin(), dump.pixels.end());
    // picture.vas is blue along its edges: black there is the bars.
    constexpr int kW = 1000, kH = 700;
    const struct Case {
        std::string options;
        int x, y, width, height;  // where the picture lies in the resized window
        bool blended;             // colours between the screen's own
    } cases[] = {
        // One whole step of 720x540 fits; bars all round.
        {"--scale=1", 140, 80, 720, 540, false},
        // Fit: the height decides, the width follows the 4:3 shape.
        {"--scale=fit", 33, 0, 933, 700, false},
        {"--scale=fit --filter=linear", 33, 0, 933, 700, true},
        // Square pixels: 720x400, the width decides.
        {"--aspect=square --scale=fit", 0, 72, 1000, 555, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        unsigned long w = 0;
        auto child = start(exe, c.options, w);
        ASSERT_EQ(
            display_->xdotool("windowsize " + std::to_string(w) + " " + std::to_string(kW) + " " + std::to_string(kH)),
            0);
        const int mid_x = c.x + c.width / 2, mid_y = c.y + c.height / 2;
        const auto placed = [&](const Picture& p) {
            if (p.width != kW || p.height != kH) return false;
            const auto bar = [&](int x, int y) { return x < 0 || y < 0 || x >= kW || y >= kH || p.at(x, y) == 0; };
            return bar(c.x - 1, mid_y) && p.at(c.x, mid_y) != 0 && p.at(c.x + c.width - 1, mid_y) != 0 &&
                   bar(c.x + c.width, mid_y) && bar(mid_x, c.y - 1) && p.at(mid_x, c.y) != 0 &&
                   p.at(mid_x, c.y + c.height - 1) != 0 && bar(mid_x, c.y + c.height);
        };
        Picture shown;
        EXPECT_TRUE(picture_becomes(w, [&](const Picture& p) {
            shown = p;
            return placed(p);
        })) << last_size_;
        // Sharp pixels keep to the screen's colours; smooth ones mix them.
        int mixed = 0;
        for (int y = c.y; y < c.y + c.height && shown.width == kW; ++y) {
            for (int x = c.x; x < c.x + c.width; ++x) mixed += palette.count(shown.at(x, y)) == 0;
        }
        if (c.blended) {
            EXPECT_GT(mixed, c.width * c.height / 100);
        } else {
            EXPECT_EQ(mixed, 0);
        }
        display_->xdotool("key x");
        EXPECT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");
    }
}

TEST_F(WindowTest, TheDesktopPointerHidesOverThePictureWhileTheDriversShows) {
    // The picture at square 1x (720x400) in the middle of 900x600: a bar
    // at 40, 40, the picture at 400, 300.
    struct Step {
        int x, y;
        bool hidden;
    };
    const struct Case {
        std::string program;
        std::vector<Step> steps;
    } cases[] = {
        // click.vas resets the mouse, which shows the driver's pointer.
        {"window/click", {{400, 300, true}, {40, 40, false}, {450, 250, true}}},
        // picture.vas has no mouse: the desktop's pointer stays.
        {"window/picture", {{400, 300, false}}},
    };
    ASSERT_TRUE(display_->pointer_invisible().has_value()) << "the X server has no XFixes";
    // The driver's pointer where the first step puts it: picture pixel 310,
    // 200, driver units 275, 100 (the cell of column 35, row 13, inverted).
    const std::string clicker = program("window/click");
    ASSERT_EQ(run_process("cd " + shell_quote(dir_) + " && " + VEX_RUNVEX +
                          " --frontend=headless --mirror=off --mouse --keys='{WaitText ready}{Mouse 275 100}"
                          "{Snap pointer.png}{Click}' " +
                          clicker)
                  .exit_status,
              0);
    const Picture pointer = read_picture(dir_ + "/pointer.png");
    ASSERT_EQ(pointer.width, 720);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string exe = program(c.program);
        unsigned long w = 0;
        auto child = start(exe, "--aspect=square --scale=1", w);
        ASSERT_EQ(display_->xdotool("windowsize " + std::to_string(w) + " 900 600"), 0);
        EXPECT_TRUE(picture_becomes(w, [](const Picture& p) { return p.width == 900 && p.at(92, 102) != 0; }))
            << last_size_;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
            display_->xdotool("mousemove --window " + std::to_string(w) + " " + std::to_string(s.x) + " " +
                              std::to_string(s.y));
            // A pointer that must stay shown gets the time to (wrongly) go.
            if (!s.hidden) std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const Clock::time_point t = Clock::now();
            std::optional<bool> hidden = display_->pointer_invisible();
            while (hidden != s.hidden && Clock::now() - t < std::chrono::seconds(3)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                hidden = display_->pointer_invisible();
            }
            EXPECT_EQ(hidden, std::optional<bool>(s.hidden));
            if (c.program == "window/click" && s.x == 400) {
                // The driver draws its pointer as the headless run does.
                EXPECT_TRUE(picture_becomes(w, [&](const Picture& p) {
                    return p.width == 900 && display_->grab_part(w, 90, 100, 720, 400).pixels == pointer.pixels;
                }));
            }
        }
        // Either program ends on a click or a key.
        display_->xdotool("click 1 key x");
        EXPECT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");
    }
}

TEST_F(WindowTest, ThePointerFollowsTheHandAfterAClickTheProgramDoesNotRead) {
    const std::string exe = program("window/pointer_keys");
    unsigned long w = 0;
    auto child = start(exe, "--aspect=square --scale=1", w);
    // The driver's pointer inverts the cell it is over: something not black
    // in the 9x16 pixels of the cell of 0-based column c, row r.
    const auto pointer_at = [&](int c, int r) {
        const Picture p = display_->grab_part(w, c * 9, r * 16, 9, 16);
        return std::any_of(p.pixels.begin(), p.pixels.end(), [](uint32_t px) { return px != 0; });
    };
    const auto move_to_cell = [&](int c, int r) {
        return "mousemove --window " + std::to_string(w) + " " + std::to_string(c * 9 + 4) + " " +
               std::to_string(r * 16 + 8);
    };
    display_->xdotool(move_to_cell(10, 10));
    ASSERT_TRUE(picture_becomes(w, [&](const Picture&) { return pointer_at(10, 10); })) << last_size_;
    // The press stays shown for a read that never comes; the pointer must
    // not wait for it (half a second) to move on. xdotool's click itself
    // takes about 0.1 s.
    const Clock::time_point t = Clock::now();
    display_->xdotool("click 1 " + move_to_cell(40, 10));
    while (!pointer_at(40, 10) && Clock::now() - t < std::chrono::seconds(2))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const double seconds = std::chrono::duration<double>(Clock::now() - t).count();
    EXPECT_LT(seconds, 0.4);
    EXPECT_FALSE(pointer_at(10, 10));
    display_->xdotool("key x");
    EXPECT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");
}

TEST_F(WindowTest, KeysReachTheProgramAsInTheKeyScript) {
    // Each key in xdotool's names and in the key script's.
    const std::pair<const char*, const char*> keys[] = {
        {"a", "a"},
        {"shift+z", "Z"},
        {"exclam", "!"},
        {"space", " "},
        {"Up", "{Up}"},
        {"Left", "{Left}"},
        {"Home", "{Home}"},
        {"Next", "{PgDn}"},
        {"Delete", "{Del}"},
        {"Insert", "{Ins}"},
        {"F1", "{F1}"},
        {"F10", "{F10}"},
        {"F11", "{F11}"},
        {"shift+F2", "{Shift+F2}"},
        {"ctrl+F3", "{Ctrl+F3}"},
        {"alt+F4", "{Alt+F4}"},
        {"ctrl+a", "{Ctrl+A}"},
        {"alt+x", "{Alt+X}"},
        {"Return", "{Enter}"},
        {"Escape", "{Esc}"},
        {"Tab", "{Tab}"},
        {"shift+Tab", "{Shift+Tab}"},
        {"BackSpace", "{Backspace}"},
        {"KP_Home", "{Home}"},
    };
    std::string typed, script;
    for (const auto& [xdotool, name] : keys) {
        typed += std::string(" ") + xdotool;
        script += name;
    }
    const std::string exe = program("terminal/keys");
    headless(exe, script + "{Ctrl+Q}", "--dump-screen=" + dir_ + "/headless.txt");

    unsigned long w = 0;
    auto child = start(exe, "--dump-screen=" + dir_ + "/window.txt", w);
    display_->xdotool("key --delay 30" + typed + " ctrl+q");
    EXPECT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");
    const std::string expected = read_file(dir_ + "/headless.txt");
    EXPECT_NE(expected.find(" 2  0  107"), std::string::npos) << expected;  // Alt+F4: 0, 6Bh
    EXPECT_EQ(read_file(dir_ + "/window.txt"), expected);
}

TEST_F(WindowTest, PasteTypesTheClipboardAtTheProgramsPace) {
    ASSERT_TRUE(installed("xclip")) << "xclip is not installed (scripts/install-deps.sh installs it)";
    write_file(dir_ + "/clip.txt", "H\xC3\xA9\tx\r\nyz\n");  // Hé, tab, x, CR LF, yz, LF
    Child clipboard(display_->env() + "xclip -quiet -selection clipboard -i " + shell_quote(dir_ + "/clip.txt"),
                    dir_ + "/xclip.out", dir_ + "/xclip.err");
    const std::string exe = program("terminal/keys");
    // The pasted keys are all on the screen before the key that ends.
    const std::string expected = " 1  72\n 1  130\n 1  9\n 1  120\n 1  13\n 1  121\n 1  122\n 1  13\n";
    for (const char* paste : {"key ctrl+shift+v", "click 2"}) {
        SCOPED_TRACE(paste);
        unsigned long w = 0;
        auto child = start(exe, "--dump-screen=" + dir_ + "/window.txt", w);
        display_->xdotool(paste);
        EXPECT_TRUE(picture_becomes(w, [](const Picture& p) {
            // Row 8 (pixels 112..127) holds text once the eighth key came.
            for (int y = 112 * 540 / 400; y < 128 * 540 / 400; ++y) {
                for (int x = 0; x < 40; ++x) {
                    if (p.width > x && p.height > y && p.at(x, y) != 0) return true;
                }
            }
            return false;
        }));
        display_->xdotool("key ctrl+q");
        EXPECT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");
        EXPECT_EQ(read_file(dir_ + "/window.txt").substr(0, expected.size()), expected);
    }
}

TEST_F(WindowTest, KeysTheWindowKeepsNeverReachTheProgram) {
    // Between a and the rest: a screenshot, a paste of an empty clipboard
    // and fullscreen on and off. Then a character no key of the layout has
    // (xdotool lends it a spare key SDL cannot name): its text alone brings
    // it, after a key that brings none, too.
    const std::string exe = program("terminal/keys");
    const std::string e_acute = "\xC3\xA9";
    headless(exe, "a" + e_acute + "{F1}" + e_acute + "b{Ctrl+Q}", "--dump-screen=" + dir_ + "/headless.txt");
    const std::string expected = read_file(dir_ + "/headless.txt");
    const std::string keys = " 1  97\n 1  130\n 2  0  59\n 1  130\n 1  98\n\n";
    ASSERT_EQ(expected.substr(0, keys.size()), keys);
    // Fullscreen is the window manager's to grant, as on a desktop.
    ASSERT_TRUE(installed("openbox")) << "openbox is not installed (scripts/install-deps.sh installs it)";
    Child wm(display_->env() + "openbox", dir_ + "/wm.out", dir_ + "/wm.err");
    ASSERT_TRUE(display_->wait_for_window_manager(kStartSeconds)) << read_file(dir_ + "/wm.err");
    unsigned long w = 0;
    auto child = start(exe, "--dump-screen=" + dir_ + "/window.txt", w);
    // The rest of the keys wait until the window is back from fullscreen:
    // keys typed while it is being put back would reach no window.
    display_->xdotool("key --delay 100 a alt+F12 ctrl+shift+v alt+Return");
    EXPECT_TRUE(picture_becomes(w, [](const Picture& p) { return p.width == kScreenWidth; })) << last_size_;
    display_->xdotool("key alt+Return");
    EXPECT_TRUE(picture_becomes(w, [](const Picture& p) { return p.width < kScreenWidth && p.width > 0; }))
        << last_size_;
    display_->xdotool("key --delay 100 eacute F1 eacute b ctrl+q");
    EXPECT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");
    EXPECT_EQ(read_file(dir_ + "/window.txt"), expected);
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/runvex-1.png"));
}

TEST_F(WindowTest, ALayoutsDeadAndOwnKeysTypeTheirCodePage437Characters) {
    ASSERT_TRUE(installed("setxkbmap")) << "setxkbmap is not installed (scripts/install-deps.sh installs it)";
    const ProcessResult layout = run_process(display_->env() + "setxkbmap de 2>&1");
    ASSERT_EQ(layout.exit_status, 0) << layout.out;
    const std::string exe = program("terminal/keys");
    // A dead circumflex and e; sharp s, a key of its own; the euro sign,
    // which code page 437 lacks; y and z, whose keys the layout swaps; the
    // at sign and the backslash, which this layout types with AltGr.
    headless(exe, "\xC3\xAA\xC3\x9Fyz@\\{Ctrl+Q}", "--dump-screen=" + dir_ + "/headless.txt");
    const std::string expected = read_file(dir_ + "/headless.txt");
    const std::string keys = " 1  136\n 1  225\n 1  121\n 1  122\n 1  64\n 1  92\n\n";
    ASSERT_EQ(expected.substr(0, keys.size()), keys);
    unsigned long w = 0;
    auto child = start(exe, "--dump-screen=" + dir_ + "/window.txt", w);
    display_->xdotool("key --delay 60 dead_circumflex e ssharp EuroSign y z at backslash ctrl+q");
    EXPECT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");
    EXPECT_EQ(read_file(dir_ + "/window.txt"), expected);
}

TEST_F(WindowTest, ClickAtACellGivesItsDriverPosition) {
    const std::string exe = program("window/click");
    unsigned long w = 0;
    auto child = start(exe, "--aspect=square --scale=2 --dump-screen=" + dir_ + "/window.txt", w);
    // Wait for "ready": the mouse is reset by then.
    EXPECT_TRUE(picture_becomes(w, [](const Picture& p) { return p.width == 1440 && p.at(2, 14) != 0; }));
    // Row 5, column 10 (cell 4, 9 from 0): pixels 81..89 by 64..79, doubled.
    display_->xdotool("mousemove --window " + std::to_string(w) + " 170 144 click 1");
    EXPECT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");
    const std::string dump = read_file(dir_ + "/window.txt");
    // Pixel 85, 72 is driver unit 75, 36 (x * 640 / 720, y / 2): the cell of
    // column 10, row 5 as the program counts them; the left button.
    const std::string expected = "ready\n 10\n 5\n 1\n";
    EXPECT_EQ(dump.substr(0, expected.size()), expected) << dump;
}

// Centre of the text cell at 0-based column c, row r, in a window of
// --aspect=square --scale=2 (cells of 9 by 16 pixels, doubled).
std::string cell_point(int c, int r) {
    return std::to_string((c * 9 + 4) * 2) + " " + std::to_string((r * 16 + 8) * 2);
}

TEST_F(WindowTest, TheMenuBarAndButtonsByKeysAndMouseAsHeadless) {
    const std::string exe = program("windows/menu");
    const auto driver_at = [](int c, int r) {
        return "{Mouse " + std::to_string(c * 8 + 3) + " " + std::to_string(r * 8 + 3) + "}{Click}";
    };
    // The bar is drawn once the mouse is reset: its grey in the first cell row.
    const auto bar_shown = [](const Picture& p) { return p.width == 1440 && p.at(700, 16) != 0; };
    const struct Case {
        std::string xdotool_keys;
        // Clicks at cells, one after another, each once the cell shows
        // something other than black (a drop-down's grey) when asked.
        std::vector<std::pair<int, int>> clicks;
        std::vector<bool> wait_for_grey;
        std::string script, chosen;
    } cases[] = {
        // F10, Down past the separator to Save, Down past the disabled item to Exit.
        {"F10 Down Down Return", {}, {}, "{F10}{Down}{Down}{Enter}", "chose X"},
        // The title Edit, then Paste in its drop-down.
        {"", {{6, 0}, {7, 2}}, {false, true}, driver_at(6, 0) + "{Wait 50}" + driver_at(7, 2), "chose P"},
        // The Quit button.
        {"", {{62, 20}}, {false}, driver_at(62, 20), "chose Q"},
    };
    for (const Case& c : cases) {
        // The mouse is reset before "ready": a click before it would be lost.
        headless(exe, "{WaitText ready}" + c.script, "--dump-screen=" + dir_ + "/headless.txt");
        const std::string expected = read_file(dir_ + "/headless.txt");
        ASSERT_NE(expected.find(c.chosen), std::string::npos) << expected;
        unsigned long w = 0;
        auto child = start(exe, "--aspect=square --scale=2 --dump-screen=" + dir_ + "/window.txt", w);
        ASSERT_TRUE(picture_becomes(w, bar_shown)) << last_size_;
        if (!c.xdotool_keys.empty()) display_->xdotool("key --delay 30 " + c.xdotool_keys);
        for (size_t k = 0; k < c.clicks.size(); ++k) {
            const auto [col, row] = c.clicks[k];
            if (c.wait_for_grey[k]) {
                const int x = (col * 9 + 4) * 2, y = (row * 16 + 8) * 2;
                EXPECT_TRUE(picture_becomes(w, [&](const Picture& p) { return p.at(x, y) != 0; })) << c.chosen;
            }
            display_->xdotool("mousemove --window " + std::to_string(w) + " " + cell_point(col, row) + " click 1");
        }
        EXPECT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");
        EXPECT_EQ(read_file(dir_ + "/window.txt"), expected) << c.chosen;
    }
}

// Whether text shows in the first `cells` cells from 0-based column c of row
// r (of a --aspect=square --scale=2 window): more than one colour there.
bool text_in_cells(const Picture& p, int c, int r, int cells) {
    if (p.width != 1440) return false;
    std::set<uint32_t> colours;
    for (int y = r * 32; y < r * 32 + 32; ++y) {
        for (int x = c * 18; x < (c + cells) * 18; ++x) colours.insert(p.at(x, y));
    }
    return colours.size() > 1;
}

TEST_F(WindowTest, AQuickDoubleClickChoosesAFileInTheFileDialog) {
    const std::string tree = dir_ + "/tree";
    std::filesystem::create_directories(tree + "/SUB");
    for (const char* f : {"top.txt", "SUB/inner.txt", "SUB/two.txt"}) write_file(tree + "/" + f, "x");
    const std::string exe = program("terminal/file_dialog");
    unsigned long w = 0;
    auto child =
        start(exe, "--aspect=square --scale=2 --drive=C:" + tree + " --dump-screen=" + dir_ + "/window.txt", w);
    // TOP.TXT, the only file, in the first row of the file list.
    ASSERT_TRUE(picture_becomes(w, [](const Picture& p) { return text_in_cells(p, 7, 9, 7); })) << last_size_;
    ASSERT_FALSE(text_in_cells(display_->grab(w, dir_), 7, 10, 7));
    // SUB in the directory list moves into it at once: its second file shows.
    display_->xdotool("mousemove --window " + std::to_string(w) + " " + cell_point(23, 13) + " click 1");
    ASSERT_TRUE(picture_becomes(w, [](const Picture& p) { return text_in_cells(p, 7, 10, 7); }));
    // A double click on it chooses it, even when the run was busy while
    // both clicks came (stopped here): the window then takes them in one go.
    // Long enough after the click on SUB that only the two next make a
    // double click (the program times one by the BIOS clock: 10 ticks).
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    display_->xdotool("mousemove --window " + std::to_string(w) + " " + cell_point(7, 10));
    ASSERT_EQ(kill(child->pid(), SIGSTOP), 0);
    display_->xdotool("click --repeat 2 --delay 1 1");
    ASSERT_EQ(kill(child->pid(), SIGCONT), 0);
    EXPECT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");
    const std::string dump = read_file(dir_ + "/window.txt");
    EXPECT_NE(dump.find("chose 1 TWO.TXT C:\\SUB"), std::string::npos) << dump;
}

TEST_F(WindowTest, AMessageBoxOnAGraphicsScreenByKeysAndMouse) {
    const std::string exe = program("window/message_box");
    // Mode 12 doubled: the right edge of the box in grey at (402, 100), on
    // black before the box opens; Cancel at (300, 150).
    const struct Case {
        std::string keys, click, script, states;
    } cases[] = {
        {"Return", "", "{Enter}", "ok 1\ncancel 0\n"},
        {"Tab space", "", "{Tab} ", "ok 0\ncancel 1\n"},
        {"", "600 300", "{Wait 1}{Mouse 300 150}{Click}", "ok 0\ncancel 1\n"},
    };
    for (const Case& c : cases) {
        headless(exe, c.script, "--dump-screen=" + dir_ + "/headless.txt");
        const std::string expected = read_file(dir_ + "/headless.txt");
        EXPECT_EQ(expected.substr(0, c.states.size()), c.states);
        unsigned long w = 0;
        auto child = start(exe, "--aspect=square --scale=2 --dump-screen=" + dir_ + "/window.txt", w);
        ASSERT_TRUE(picture_becomes(w, [](const Picture& p) { return p.width == 1280 && p.at(804, 200) != 0; }))
            << last_size_;
        if (!c.keys.empty()) display_->xdotool("key --delay 30 " + c.keys);
        if (!c.click.empty()) display_->xdotool("mousemove --window " + std::to_string(w) + " " + c.click + " click 1");
        EXPECT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");
        EXPECT_EQ(read_file(dir_ + "/window.txt"), expected) << c.script;
    }
}

// CPU time (user and system) of a process, in seconds.
double cpu_seconds(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return -1;
    std::istringstream fields(stat.substr(name_end + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt: fields 3 to 13
    unsigned long long user = 0, system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// How often the process's main thread has gone to sleep so far.
long sleeps_of(pid_t pid) {
    const std::string status = read_file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    const size_t at = status.find("\nvoluntary_ctxt_switches:");
    if (at == std::string::npos) return -1;
    return std::atol(status.c_str() + status.find(':', at) + 1);
}

TEST_F(WindowTest, AProgramPollingForKeysLeavesTheCpuIdle) {
    // kept_file polls the key function for ever on a screen without a cursor.
    const std::string exe = program("window/kept_file");
    unsigned long w = 0;
    auto child = start(exe, "--scale=1", w);
    EXPECT_TRUE(picture_becomes(w, [](const Picture& p) { return p.width > 0 && p.at(2, 14) != 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past the first second of polling
    const double before = cpu_seconds(child->pid());
    const long slept_before = sleeps_of(child->pid());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double used = cpu_seconds(child->pid()) - before;
    const long slept = sleeps_of(child->pid()) - slept_before;
    ASSERT_GE(before, 0);
    ASSERT_GE(slept_before, 0);
    // A loop that never sleeps uses the whole two seconds (a sanitizer
    // build on a busy host uses a tenth of that for the wakes below).
    EXPECT_LT(used, 0.5) << "CPU seconds in 2 s of waiting";
    // It wakes about a hundred times a second; sleeping a millisecond a
    // poll would be two thousand wakes.
    EXPECT_LT(slept, 500) << "sleeps in 2 s of waiting";
}

TEST_F(WindowTest, TheWindowIsDrawnWhenTheScreenChangesAtMostOnceAFrame) {
    const struct Case {
        std::string program;
        int fewest, most;  // redraws in 2 s
    } cases[] = {
        // Nothing blinks, nothing changes: nothing to draw.
        {"window/kept_file", 0, 1},
        // A graphics screen has no blinking text nor a text cursor.
        {"window/graphics", 0, 1},
        // The phases of blinking text, 229 ms each: about 9.
        {"window/blink", 6, 12},
        // A change every statement: a frame every 16 ms at most, 125 in 2 s
        // (a busy host draws fewer).
        {"window/busy", 20, 126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string exe = program(c.program);
        unsigned long w = 0;
        auto child = start(exe, "--scale=1", w);
        EXPECT_TRUE(picture_becomes(w, [](const Picture& p) {
            return std::any_of(p.pixels.begin(), p.pixels.end(), [](uint32_t px) { return px != 0; });
        }));
        const int redraws = display_->count_redraws(w, 2);
        ASSERT_GE(redraws, 0) << "the X server has no Damage";
        EXPECT_GE(redraws, c.fewest);
        EXPECT_LE(redraws, c.most);
        display_->xdotool("key x");
        if (c.program == "window/kept_file") display_->close_window(w);
        child->wait(kEndSeconds);
    }
}

TEST_F(WindowTest, ClosingTheWindowEndsLikeCtrlBreakAndKeepsTheFileAndPrinterOutput) {
    const std::string exe = program("window/kept_file");
    headless(exe, "{Wait 10}", "");
    const std::string expected = read_file(dir_ + "/KEPT.TXT");
    ASSERT_NE(expected.find("line 200 \r\n"), std::string::npos) << expected.substr(0, 100);
    const std::string printed = read_file(dir_ + "/LPT1.TXT");
    ASSERT_EQ(printed, "half a line");

    // While the program polls for keys, and while it waits for a line.
    const std::pair<std::string, std::string> cases[] = {
        {"close", ""}, {"ctrl+c", ""}, {"ctrl+Pause", ""}, {"close", " line"}, {"ctrl+c", " line"},
    };
    for (const auto& [way, argument] : cases) {
        SCOPED_TRACE(way + argument);
        std::filesystem::remove(dir_ + "/KEPT.TXT");
        std::filesystem::remove(dir_ + "/LPT1.TXT");
        unsigned long w = 0;
        auto child = start(exe + argument, "", w);
        EXPECT_TRUE(picture_becomes(w, [](const Picture& p) { return p.width > 0 && p.at(2, 14) != 0; }));
        // Past the first second of polling, when each empty poll sleeps longest.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        if (way == "close") ASSERT_TRUE(display_->close_window(w));
        else display_->xdotool("key " + way);
        EXPECT_EQ(child->wait(kEndSeconds), 130) << read_file(dir_ + "/window.err");
        EXPECT_EQ(read_file(dir_ + "/KEPT.TXT"), expected);
        EXPECT_EQ(read_file(dir_ + "/LPT1.TXT"), printed);
    }
}

TEST_F(WindowTest, SoundsOnTheHostDeviceWhileWaitingForKeys) {
    // A tone during a line input, another while the program polls for a key.
    // SDL's disk driver stands in for the device, in real time; the audio
    // file holds the same sound on the machine's clock, where a busy host
    // neither drops samples nor lets the device run dry.
    ASSERT_TRUE(installed("sox")) << "sox is not installed (scripts/install-deps.sh installs it)";
    const std::string exe = program("window/tones");
    const std::string raw = dir_ + "/device.raw";
    unsigned long w = 0;
    auto child = start(exe, "--audio=sdl --audio-out=machine.wav", w,
                       "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + shell_quote(raw) + " ");
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    display_->xdotool("key x Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    display_->xdotool("key x");
    ASSERT_EQ(child->wait(kEndSeconds), 0) << read_file(dir_ + "/window.err");

    const WavFile machine = read_wav16(dir_ + "/machine.wav");
    ASSERT_TRUE(machine.ok) << machine.problem;
    const ProcessResult as_wav = run_process("sox -t raw -r 44100 -e signed -b 16 -c 1 " + shell_quote(raw) + " " +
                                             shell_quote(dir_ + "/device.wav") + " 2>&1");
    ASSERT_EQ(as_wav.exit_status, 0) << as_wav.out;
    const WavFile device = read_wav16(dir_ + "/device.wav");
    ASSERT_TRUE(device.ok) << device.problem;

    // Each tone ended on time by the wait: nine to ten ticks (the first
    // starts part-way), a busy host waking the wait a little late.
    const std::vector<Span> tones = sounding_spans(machine.samples, 200, 4410);
    ASSERT_EQ(tones.size(), 2u);
    const double tick = 65536 / 1193181.0;
    for (const Span& t : tones) {
        const double seconds = static_cast<double>(t.end - t.begin) / 44100;
        EXPECT_GE(seconds, 9 * tick - 0.01);
        EXPECT_LE(seconds, 10 * tick + 0.04);
    }
    // The device heard both, each at its pitch (away from the edges of its
    // longest stretch, where a dropped sample or two moves few crossings).
    // The tones are some 0.7 s apart; a shorter gap is the device running
    // dry on a busy host.
    const std::vector<Span> heard = sounding_spans(device.samples, 200, 44100 * 3 / 10);
    const std::vector<Span> parts = sounding_spans(device.samples, 200, 400);
    ASSERT_EQ(heard.size(), 2u);
    const double expected_hz[] = {440.13, 1193181.0 / (1193181 / 660)};
    for (size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        Span longest;
        for (const Span& p : parts) {
            if (p.begin >= heard[i].begin && p.end <= heard[i].end && p.end - p.begin > longest.end - longest.begin)
                longest = p;
        }
        ASSERT_GT(longest.end - longest.begin, 2000);
        EXPECT_NEAR(crossing_frequency(device.samples, longest.begin + 500, longest.end - 500), expected_hz[i],
                    expected_hz[i] / 50);
    }
}

}  // namespace
}  // namespace vex::test
