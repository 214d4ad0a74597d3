// Windows, controls, the menu bar and dialogs on the graphics screens: the
// pixels of their boxes, the cells of their captions in the cell modes, the
// screen put back when they close, and PNG snapshots taken while a menu or
// a dialog is open, read back by ImageMagick.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/console_run.h"
#include "ui_run.h"

namespace vex::test {
namespace {

constexpr uint16_t kR1 = 1, kR2 = 2, kR3 = 3;

// The body runs in `mode` over a screen with a filled box and a diagonal,
// so that a restore that misses a pixel shows.
std::string on_screen(int mode, const std::string& body) {
    return ".string r1 r2 r3 k\n.int m\n    screen #" + std::to_string(mode) +
           ", #0, #0, #0\n    let mousereset(), i:m\n"
           "    line 0, #40, #60, 0, #300, #200, #3, 2, #0\n"
           "    line 0, #0, #0, 0, #639, #349, #5, 0, #0\n" +
           body + "    end\n";
}

// The screen statement puts the pointer in the middle of the new screen: the
// script waits for the program's first wait before it moves the mouse.
struct GfxRun : UiRun {
    explicit GfxRun(const std::string& source, const std::string& keys = {},
                    const std::optional<std::string>& argument = std::nullopt, const std::string& drive_c = {})
        : UiRun(source, keys.empty() ? keys : "{Wait 1}" + keys, argument, drive_c) {}
};

std::vector<uint8_t> frame(const UiRun& run) {
    const auto& g = run.machine.graphics;
    return {g.pixels(), g.pixels() + static_cast<size_t>(g.width()) * g.height()};
}

int pixel(const UiRun& run, int x, int y) { return run.machine.graphics.get_pixel(x, y); }

// A pixel of a PNG file as ImageMagick reads it, 0xRRGGBB.
uint32_t png_pixel(const std::string& png, int x, int y) {
    const ProcessResult r = run_process("convert " + shell_quote(png) + " -format '%[hex:u.p{" + std::to_string(x) +
                                        "," + std::to_string(y) + "}]' info:");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    if (r.out.size() < 6) return 0xFFFFFFFF;
    return static_cast<uint32_t>(std::stoul(r.out.substr(0, 6), nullptr, 16));
}

// A whole PNG file as ImageMagick reads it: 0xRRGGBB pixels, row by row.
struct Png {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

Png read_png(const std::string& png) {
    Png out;
    const ProcessResult size = run_process("identify -format '%w %h' " + shell_quote(png));
    EXPECT_EQ(size.exit_status, 0) << size.err;
    if (std::sscanf(size.out.c_str(), "%d %d", &out.width, &out.height) != 2) return {};
    const ProcessResult r = run_process("convert " + shell_quote(png) + " -depth 8 rgb:-");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    if (r.out.size() != static_cast<size_t>(out.width) * out.height * 3) return {};
    for (size_t i = 0; i + 2 < r.out.size(); i += 3) {
        const auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(r.out[i + k])); };
        out.rgb.push_back(b(0) << 16 | b(1) << 8 | b(2));
    }
    return out;
}

const std::string kWindow = "    wopen #1, #0, #14, #1, #100, #80, #200, #60\n";

TEST(GraphicsWindow, OpenDrawsTheBoxAndCloseRestoresEveryPixel) {
    for (const int mode : {9, 12, 1000}) {
        const std::string what = "mode " + std::to_string(mode);
        GfxRun before(on_screen(mode, ""));
        GfxRun opened(on_screen(mode, kWindow));
        // A button made in the window goes with it, and what it covered comes back.
        GfxRun closed(on_screen(mode, kWindow + "    wselect #1\n"
                                                "    button #\"In\", #73, #0, #1, #0, #20, #10, #60, #30, #14, #4\n"
                                                "    wselect #0\n    wclose #1\n"));
        ASSERT_EQ(opened.result.error_code, 0) << what << opened.err;
        // The outer box: one pixel before the corner, two wider and higher.
        for (const auto& [x, y] : {std::pair{99, 79}, {301, 79}, {99, 141}, {301, 141}, {200, 79}, {99, 110}}) {
            EXPECT_EQ(pixel(opened, x, y), 14) << what << " outline at " << x << "," << y;
        }
        EXPECT_EQ(pixel(opened, 150, 110), 1) << what;
        EXPECT_EQ(pixel(opened, 302, 142), pixel(before, 302, 142)) << what;
        EXPECT_EQ(pixel(opened, 98, 78), pixel(before, 98, 78)) << what;
        EXPECT_NE(frame(opened), frame(before)) << what;
        EXPECT_TRUE(frame(closed) == frame(before)) << what << ": the close left pixels changed";
        EXPECT_FALSE(closed.rt.ui.windows[1].open()) << what;
        EXPECT_EQ(closed.rt.ui.controls.in_use, 0) << what;
    }
}

TEST(GraphicsWindow, SelectMovesTheOriginAndTextAreaInTheModesUnit) {
    // Cell mode 12 (16-pixel cells): origins are the cells that reach the
    // pixels, and text counts in cells from there.
    GfxRun cells(on_screen(12, kWindow + "    wselect #1\n    locate #1, #1, #0\n    print.semi #\"Hi\"\n"));
    ASSERT_EQ(cells.result.error_code, 0) << cells.err;
    const console::ConsoleState& c = cells.rt.console;
    EXPECT_EQ(c.origins.window_x, 100);
    EXPECT_EQ(c.origins.window_y, 80);
    EXPECT_EQ(c.origins.window_column, 13);
    EXPECT_EQ(c.origins.window_row, 5);
    EXPECT_EQ((std::array<int, 4>{c.area_top, c.area_left, c.area_bottom, c.area_right}),
              (std::array<int, 4>{6, 14, 8, 38}));
    EXPECT_EQ(cells.machine.screen.cell(5, 13).ch, 'H');
    EXPECT_EQ(cells.machine.screen.cell(5, 14).ch, 'i');

    // Pixel mode keeps the area in pixels, and the text-area statement too.
    GfxRun pixels(on_screen(1000, kWindow + "    wselect #1\n"));
    const console::ConsoleState& p = pixels.rt.console;
    EXPECT_EQ((std::array<int, 4>{p.area_top, p.area_left, p.area_bottom, p.area_right}),
              (std::array<int, 4>{80, 100, 140, 300}));
    GfxRun area(on_screen(1000, kWindow + "    wselect #1\n    textarea #10, #20, #110, #50\n"));
    const console::ConsoleState& a = area.rt.console;
    EXPECT_EQ((std::array<int, 4>{a.area_top, a.area_left, a.area_bottom, a.area_right}),
              (std::array<int, 4>{100, 110, 130, 210}));
}

TEST(GraphicsWindow, AHalfTooLargeForOneImageRaises1050AndStaysClosed) {
    // Mode 12 is 640 by 480 at 4 bits: half the screen is more than 64 KiB.
    GfxRun run(on_screen(12, "    wopen #2, #0, #14, #1, #1, #1, #636, #476\n"));
    EXPECT_EQ(run.result.error_code, 1050);
    EXPECT_FALSE(run.rt.ui.windows[2].open());
    GfxRun fits(on_screen(12, "    wopen #2, #0, #14, #1, #1, #1, #300, #200\n"));
    EXPECT_EQ(fits.result.error_code, 0) << fits.err;
    // Opened again too large, an open window is closed: nothing of the old
    // save is put back by a close afterwards.
    GfxRun again(on_screen(12,
                           "    wopen #2, #0, #14, #1, #1, #1, #300, #200\n"
                           "    wopen #2, #0, #14, #1, #1, #1, #636, #476\n"));
    EXPECT_EQ(again.result.error_code, 1050);
    EXPECT_FALSE(again.rt.ui.windows[2].open());
}

const std::string kMenu =
    "    menubar #\"&File\", #\"&Edit\", #\"\", #\"\", #\"\", #\"\", #32001, #32001, #32001, #32001, #\"\"\n"
    "    menuitem #1, #\"&Open\", #79\n"
    "    menuitem #1, #\"&Quit\", #81\n"
    "    menuitem #2, #\"Copy\", #67\n";

const std::string kControls =
    "    button #\"OK\", #65, #0, #1, #0, #100, #100, #80, #30, #14, #1\n"
    "    button #\"Radio\", #66, #0, #2, #0, #100, #150, #80, #16, #15, #3\n"
    "    button #\"Tick\", #67, #0, #4, #0, #100, #180, #80, #16, #15, #3\n"
    "    ctlmark #66\n"
    "    ctlmark #67\n"
    "    button #\"Gone\", #68, #0, #1, #0, #300, #100, #80, #30, #14, #1\n"
    "    ctlremove #68\n";

const std::string kReadKey =
    "wait:\n    let inkey(), s:k\n    jifv {ti0 = eq s:k, #\"\"} ti0, got\n    jmp wait\ngot:\n";

TEST(GraphicsControls, CellModeBoxesCaptionsAndMarks) {
    GfxRun run(on_screen(12, kControls));
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(pixel(run, 100, 100), 1);   // filled, no outline
    EXPECT_EQ(pixel(run, 101, 101), 14);  // the bevel, one pixel in
    EXPECT_EQ(pixel(run, 179, 129), 14);
    EXPECT_EQ(pixel(run, 120, 104), 1);
    const platform::TextScreen& s = run.machine.screen;
    // The caption in the cell of the button's middle row, centred: row 7
    // (112 is the first row below the top at 100), columns 16 and 17.
    EXPECT_EQ(s.cell(7, 16).ch, 'O');
    EXPECT_EQ(s.cell(7, 17).ch, 'K');
    EXPECT_EQ(s.cell(7, 16).attr & 15, 14);
    // Marks in the first cell, captions after them: the set radio and check marks.
    EXPECT_EQ(s.cell(10, 12).ch, 4);
    EXPECT_EQ(s.cell(10, 13).ch, 'R');
    EXPECT_EQ(s.cell(12, 12).ch, 'x');
    // The removed button's rectangle is the background again.
    EXPECT_EQ(pixel(run, 310, 110), 0);
    EXPECT_EQ(pixel(run, 379, 129), 0);
}

TEST(GraphicsControls, PixelModeBoxesCaptionsAndMarks) {
    GfxRun run(on_screen(1000, kControls));
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(pixel(run, 100, 100), 1);
    EXPECT_EQ(pixel(run, 101, 101), 14);
    // The caption: stroked text in the foreground near the middle, none at the sides.
    int lit = 0, left_most = 640;
    for (int y = 103; y < 128; ++y) {
        for (int x = 103; x < 178; ++x) {
            if (pixel(run, x, y) == 14) {
                ++lit;
                left_most = std::min(left_most, x);
            }
        }
    }
    EXPECT_GT(lit, 10);
    EXPECT_GT(left_most, 120);
    // The set radio mark: its centre pixel in the foreground, a cell right of x.
    EXPECT_EQ(pixel(run, 104, 158), 15);
    // The set check box: the cell's rectangle and its diagonals.
    EXPECT_EQ(pixel(run, 100, 180), 15);
    EXPECT_EQ(pixel(run, 108, 196), 15);
    EXPECT_EQ(pixel(run, 104, 188), 15);
    EXPECT_EQ(pixel(run, 310, 110), 0);
}

TEST(GraphicsControls, SnapshotOfAWindowAndAButtonWithItsCaptionCentred) {
    // The window from (99, 79) to (301, 141) and the OK button over
    // (100, 100)-(179, 129), as the PNG of the screen shows them.
    for (const int mode : {12, 1000}) {
        const std::string what = "mode " + std::to_string(mode);
        const std::string png = make_temp_dir() + "/ui.png";
        GfxRun run(on_screen(mode, kWindow + "    button #\"OK\", #65, #0, #1, #0, #100, #300, #80, #30, #14, #1\n" +
                                       kReadKey),
                   "{Wait 1}{Snap " + png + "}x");
        ASSERT_EQ(run.result.error_code, 0) << what << run.err;
        const Png shot = read_png(png);
        ASSERT_EQ(shot.width, run.machine.graphics.width()) << what;
        const auto rgb = [&](int colour) { return run.machine.graphics.shown_rgb(colour); };
        for (const auto& [x, y] : {std::pair{99, 79}, {301, 79}, {99, 141}, {301, 141}}) {
            EXPECT_EQ(shot.at(x, y), rgb(14)) << what << " window corner " << x << "," << y;
        }
        EXPECT_EQ(shot.at(200, 110), rgb(1)) << what;
        EXPECT_EQ(shot.at(100, 300), rgb(1)) << what;   // the button's fill, no outline
        EXPECT_EQ(shot.at(101, 301), rgb(14)) << what;  // its bevel
        // The caption's glyphs: inside the bevel, as far from its left as
        // from its right within a cell and a half (the cell modes put it on
        // the cell grid, which starts half a cell left of x 100).
        int left = 640, right = -1, top = 480, bottom = -1;
        for (int y = 303; y < 328; ++y) {
            for (int x = 103; x < 177; ++x) {
                if (shot.at(x, y) != rgb(14)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        ASSERT_GE(right, left) << what << ": no caption";
        EXPECT_LE(std::abs((left - 100) - (179 - right)), 12) << what << " caption " << left << ".." << right;
        EXPECT_LE(std::abs((top - 300) - (329 - bottom)), 12) << what << " caption " << top << ".." << bottom;
    }
}

TEST(GraphicsControls, CaptionsAndTitlesAreNotMirroredAsOutput) {
    for (const int mode : {12, 1000}) {
        ConsoleRun run(on_screen(mode, kControls + kMenu + "    print #\"done\"\n"));
        ASSERT_EQ(run.result.error_code, 0) << run.err;
        EXPECT_EQ(run.mirrored, "done\n") << "mode " << mode;
    }
}

TEST(GraphicsControls, ClicksInPixelsArriveAsKeys) {
    for (const int mode : {12, 1000}) {
        GfxRun run(on_screen(mode, kControls + kReadKey + "    let s:k, s:r1\n"), "{Mouse 140 115}{Click}");
        ASSERT_EQ(run.result.error_code, 0) << run.err;
        EXPECT_EQ(run.string(kR1), "A") << "mode " << mode;
    }
}

TEST(GraphicsMenu, WalkedByKeysAndMouseAndPutBack) {
    const struct Case {
        int mode;
        std::string keys, delivered;
    } cases[] = {
        {12, "{F10}{Down}{Enter}", "Q"},
        {12, "{Mouse 44 4}{Click}{Mouse 50 20}{Click}", "C"},
        {9, "{F10}{Right}{Enter}", "C"},
        {1000, "{F10}{Down}{Enter}", "Q"},
        {1000, "{Mouse 4 4}{Click}{Mouse 20 40}{Click}", "Q"},
        {1000, "{Mouse 4 4}{Click}{Mouse 400 300}{Click}x", "x"},  // a press elsewhere closes it
    };
    for (const Case& c : cases) {
        const std::string what = "mode " + std::to_string(c.mode) + " keys " + c.keys;
        GfxRun run(on_screen(c.mode, kMenu + kReadKey + "    let s:k, s:r1\n"), c.keys);
        GfxRun bar_only(on_screen(c.mode, kMenu));
        ASSERT_EQ(run.result.error_code, 0) << what << run.err;
        EXPECT_EQ(run.string(kR1), c.delivered) << what;
        // The drop-down is gone without a trace.
        EXPECT_TRUE(frame(run) == frame(bar_only)) << what;
        // The bar: its fill, and the program's drawing colour along its edges.
        EXPECT_EQ(pixel(run, 300, 5), 7) << what;
        EXPECT_EQ(pixel(run, 300, 0), 15) << what;
    }
    GfxRun cells(on_screen(12, kMenu));
    EXPECT_EQ(cells.machine.screen.cell(0, 0).ch, 'F');
    EXPECT_EQ(cells.machine.screen.cell(0, 5).ch, 'E');
    EXPECT_EQ(cells.rt.console.origins.menu_height, 16);
}

TEST(GraphicsMenu, ADropDownAtTheRightEdgeMovesLeftAndIsHitWhereDrawn) {
    // Six titles of eleven letters: the last at column 60, its drop-down of
    // 19-letter items would end past the screen's right edge.
    const std::string edge =
        "    menubar #\"Aaaaaaaaaaa\", #\"Bbbbbbbbbbb\", #\"Ccccccccccc\", #\"Ddddddddddd\", #\"Eeeeeeeeeee\", "
        "#\"Fffffffffff\", #32001, #32001, #32001, #32001, #\"\"\n"
        "    menuitem #6, #\"Nineteen letters xx\", #78\n"
        "    menuitem #6, #\"Second of nineteen.\", #83\n";
    for (const int mode : {12, 1000}) {
        const std::string what = "mode " + std::to_string(mode);
        // The bar's columns are those of the default font (8 pixels) in both modes.
        const std::string open_last = "{Mouse 484 4}{Click}";
        GfxRun open(on_screen(mode, edge + kReadKey), open_last);
        ASSERT_EQ(open.result.error_code, 0) << what << open.err;
        const int ch = open.rt.console.display.cell_height;
        // The box ends on the screen's last column: the edge line one pixel inside it.
        EXPECT_EQ(pixel(open, 639, ch + ch / 2), 7) << what;
        EXPECT_EQ(pixel(open, 638, 2 * ch + ch / 2), 4) << what;
        EXPECT_GT(open.rt.ui.menu.menus[5].shift, 0) << what;

        // The second item, near the moved box's left end: hit where it is drawn.
        GfxRun chosen(on_screen(mode, edge + kReadKey + "    let s:k, s:r1\n"),
                      open_last + "{Mouse 474 " + std::to_string(2 * ch + ch / 2) + "}{Click}");
        ASSERT_EQ(chosen.result.error_code, 0) << what << chosen.err;
        EXPECT_EQ(chosen.string(kR1), "S") << what;
    }
}

TEST(GraphicsMenu, RedrawnAfterAModeChangeAndAGraphicsClear) {
    // The bar made in text mode comes back on the graphics screen, one cell
    // high, and again after the screen is cleared there.
    const std::string text_bar = ".int m\n" + kMenu + "    screen #12, #0, #0, #0\n";
    for (const std::string& tail : {std::string(), std::string("    cls\n")}) {
        GfxRun run(text_bar + tail + "    end\n");
        ASSERT_EQ(run.result.error_code, 0) << run.err;
        EXPECT_EQ(pixel(run, 300, 5), 7) << tail;
        EXPECT_EQ(pixel(run, 300, 15), 15) << tail;
        EXPECT_EQ(pixel(run, 300, 16), 0) << tail;
        EXPECT_EQ(run.machine.screen.cell(0, 5).ch, 'E') << tail;
        EXPECT_EQ(run.rt.console.origins.menu_height, 16) << tail;
    }
}

TEST(GraphicsMenu, SnapshotOfTheOpenDropDown) {
    const std::string png = make_temp_dir() + "/menu.png";
    GfxRun run(on_screen(12, kMenu + kReadKey), "{F10}{Wait 1}{Snap " + png + "}{Esc}q");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    const auto& g = run.machine.graphics;
    // The drop-down spans columns 0..56: the item width counts the text as
    // given ("&Open", 5), plus two cells. Item 0 is highlighted in the menu
    // text colour (4) over rows 16..32 up to the item width; item 1 is on the
    // menu background (7); lines in colour 4 one pixel inside the edges.
    EXPECT_EQ(png_pixel(png, 10, 31), g.shown_rgb(4));
    EXPECT_EQ(png_pixel(png, 39, 31), g.shown_rgb(4));
    EXPECT_EQ(png_pixel(png, 50, 31), g.shown_rgb(7));
    EXPECT_EQ(png_pixel(png, 45, 46), g.shown_rgb(7));
    // The box's last row, under the items, holds the bottom edge (y 62).
    EXPECT_EQ(png_pixel(png, 1, 40), g.shown_rgb(4));
    EXPECT_EQ(png_pixel(png, 55, 40), g.shown_rgb(4));
    EXPECT_EQ(png_pixel(png, 30, 62), g.shown_rgb(4));
    EXPECT_EQ(png_pixel(png, 30, 55), g.shown_rgb(7));
    EXPECT_EQ(png_pixel(png, 57, 40), g.shown_rgb(0));
}

const std::string kBox =
    "    msgbox #\"Hello\", #\"Title\", #1\n"
    "    let dialogitem(#1), s:r1\n    let dialogitem(#2), s:r2\n";

TEST(GraphicsMenu, ButtonsAndDialogsSitBelowTheBar) {
    for (const int mode : {12, 1000}) {
        const std::string what = "mode " + std::to_string(mode);
        // A button given at y 0 starts on the first row under the bar.
        GfxRun button(on_screen(mode, kMenu + "    button #\"B\", #66, #0, #1, #0, #100, #0, #40, #20, #14, #1\n"));
        ASSERT_EQ(button.result.error_code, 0) << what << button.err;
        const int bar = button.rt.console.origins.menu_height;
        ASSERT_GT(bar, 0) << what;
        EXPECT_EQ(button.rt.ui.controls.slots[0].y, bar) << what;
        EXPECT_EQ(pixel(button, 100, bar), 1) << what;
        EXPECT_EQ(pixel(button, 100, bar - 1), 15) << what;  // the bar's bottom edge untouched
        // The message box moves down by the bar's height: its top edge at 48 + bar.
        GfxRun box(on_screen(mode, kMenu + kBox));
        EXPECT_EQ(pixel(box, 200, 48 + bar), 7) << what;
        EXPECT_NE(pixel(box, 200, 48), 7) << what;
    }
}

TEST(GraphicsDialog, MessageBoxButtonsByKeysAndMouseAndTheScreenPutBack) {
    const struct Case {
        int mode;
        std::string keys, ok, cancel;
    } cases[] = {
        {12, "{Enter}", "1", "0"},
        {12, "{Tab} ", "0", "1"},
        // Cancel at x 130 and y 70 inside the box corner (144, 64).
        {12, "{Mouse 300 150}{Click}", "0", "1"},
        {9, "{Enter}", "1", "0"},
        {8, "{Tab}{Enter}", "0", "1"},
        {1000, "{Enter}", "1", "0"},
        {1000, "{Mouse 300 150}{Click}", "0", "1"},
    };
    for (const Case& c : cases) {
        const std::string what = "mode " + std::to_string(c.mode) + " keys " + c.keys;
        GfxRun run(on_screen(c.mode, kBox), c.keys);
        GfxRun plain(on_screen(c.mode, ""));
        ASSERT_EQ(run.result.error_code, 0) << what << run.err;
        EXPECT_EQ(run.string(kR1), c.ok) << what;
        EXPECT_EQ(run.string(kR2), c.cancel) << what;
        EXPECT_TRUE(frame(run) == frame(plain)) << what << ": the box left pixels behind";
        EXPECT_EQ(run.rt.ui.controls.in_use, 0) << what;
    }
}

TEST(GraphicsDialog, SnapshotOfTheBoxItsFrameAndButtons) {
    for (const int mode : {12, 1000}) {
        const std::string what = "mode " + std::to_string(mode);
        const std::string png = make_temp_dir() + "/box.png";
        GfxRun run(on_screen(mode, kBox), "{Wait 1}{Snap " + png + "}{Enter}");
        ASSERT_EQ(run.result.error_code, 0) << what << run.err;
        const auto& g = run.machine.graphics;
        // The box from (136, 48) to (402, 170): outlined in the dialog text
        // colour (7), filled with its background (1).
        EXPECT_EQ(png_pixel(png, 136, 100), g.shown_rgb(7)) << what;
        EXPECT_EQ(png_pixel(png, 402, 100), g.shown_rgb(7)) << what;
        EXPECT_EQ(png_pixel(png, 300, 170), g.shown_rgb(7)) << what;
        EXPECT_EQ(png_pixel(png, 150, 160), g.shown_rgb(1)) << what;
        // The Ok button at (174, 134) has the focus: its bevel in the focus
        // colour (4), its fill the control background (0).
        EXPECT_EQ(png_pixel(png, 175, 150), g.shown_rgb(4)) << what;
        EXPECT_EQ(png_pixel(png, 178, 138), g.shown_rgb(0)) << what;
        // Cancel, not focused, has its bevel in the control foreground (7).
        EXPECT_EQ(png_pixel(png, 275, 150), g.shown_rgb(7)) << what;
        if (mode == 1000) {
            // The message line's last cell, past "Hello": in pixel mode static
            // text sits on the dialog background, not the control background.
            const int cw = run.rt.console.display.control_cell_width;
            const int ch = run.rt.console.display.control_cell_height;
            const int x = 140 / cw * cw + cw + 40, y = 50 / ch * ch + ch + 20;
            const int last_cell = x + cw + (210 / cw - 3) * cw;
            EXPECT_EQ(png_pixel(png, last_cell + cw / 2, y + ch / 2), g.shown_rgb(1)) << what;
        }
    }
    // In the cell modes the title sits in the cells of the box's top edge.
    GfxRun cells(on_screen(12, kBox), "{Enter}");
    EXPECT_EQ(cells.machine.screen.cell(3, 31).ch, 'T');
    EXPECT_EQ(cells.machine.screen.cell(3, 35).ch, 'e');
}

TEST(GraphicsDialog, MessageBoxButtonsOfEveryStyleWhereTheyBelong) {
    // Mode 12: the inner corner is (144, 64); each button's right edge holds
    // its bevel (the first button has the focus), the pixel past it is the
    // box's background.
    const std::vector<std::pair<int, int>> buttons[] = {
        {{90, 80}},
        {{30, 60}, {130, 80}},
        {{30, 60}, {130, 80}},
        {{10, 50}, {80, 50}, {150, 80}},
        {{30, 60}, {130, 80}},
    };
    for (int style = 0; style < 5; ++style) {
        GfxRun run(on_screen(12, "    msgbox #\"Hi\", #\"T\", #" + std::to_string(style) + "\n"));
        for (size_t b = 0; b < buttons[style].size(); ++b) {
            const int right = 144 + buttons[style][b].first + buttons[style][b].second - 1;
            EXPECT_EQ(pixel(run, right, 150), b == 0 ? 4 : 7) << "style " << style << " button " << b;
            EXPECT_EQ(pixel(run, right + 1, 150), 1) << "style " << style << " button " << b;
        }
    }
}

// A dialog of the program's own on a graphics screen: two radio buttons (the
// second set), a check box, an edit field holding abc, a group box round the
// radios and OK as
// the default button. The box's corner is (80, 64), so in mode 12 the items
// start at (88, 80): Left at (104, 96), Middle (104, 112), Bold (104, 136),
// the field (224, 96) and OK (224, 144).
std::string graphics_form(int mode) {
    return ".string r1 r2 r3 r4 r5 k\n.array string t\n.int m\n    screen #" + std::to_string(mode) +
           ", #0, #0, #0\n    let mousereset(), i:m\n"
           "    line 0, #40, #60, 0, #300, #200, #3, 2, #0\n"
           "    line 0, #0, #0, 0, #639, #349, #5, 0, #0\n"
           "    dim as:t, #6\n"
           "    let #\"radio,16,16,96,16,10,Left\", as:t[#0]\n"
           "    let #\"radio,16,32,96,16,11,Middle,1\", as:t[#1]\n"
           "    let #\"check,16,56,96,16,13,Bold\", as:t[#2]\n"
           "    let #\"edit,136,16,120,32,20,abc\", as:t[#3]\n"
           "    let #\"ok,136,64,64,32,1,OK\", as:t[#4]\n"
           "    let #\"group,8,0,112,80,0,Side\", as:t[#5]\n"
           "    dialog as:t[#0], #6, #80, #64, #300, #150, #\"Form\"\n"
           "    let dialogitem(#10), s:r1\n    let dialogitem(#11), s:r2\n    let dialogitem(#13), s:r3\n"
           "    let dialogitem(#20), s:r4\n    let dialogitem(#1), s:r5\n    end\n";
}

TEST(GraphicsDialog, AFormOfRadiosCheckBoxAndFieldByKeysAndMouse) {
    const struct Case {
        int mode;
        std::string keys;
        std::vector<std::string> read;  // Left, Middle, Bold, the field, OK
    } cases[] = {
        // Left chosen, Bold ticked, "xy" typed before abc, Enter accepted by OK.
        {12, " {Tab}{Tab} {Tab}xy{Enter}", {"1", "0", "1", "xyabc", "1"}},
        {1000, " {Tab}{Tab} {Tab}xy{Enter}", {"1", "0", "1", "xyabc", "1"}},
        {9, " {Tab}{Tab} {Tab}xy{Enter}", {"1", "0", "1", "xyabc", "1"}},
        // Enter on a radio button selects it and leaves the dialog open.
        {12, "{Enter}{Tab}{Tab}{Tab}{Tab}{Enter}", {"1", "0", "0", "abc", "1"}},
        // By the mouse: Left, Bold, then OK.
        {12, "{Mouse 110 100}{Click}{Mouse 110 140}{Click}{Mouse 250 160}{Click}", {"1", "0", "1", "abc", "1"}},
        {1000, "{Mouse 110 100}{Click}{Mouse 110 140}{Click}{Mouse 250 160}{Click}", {"1", "0", "1", "abc", "1"}},
    };
    for (const Case& c : cases) {
        const std::string what = "mode " + std::to_string(c.mode) + " keys " + c.keys;
        GfxRun run(graphics_form(c.mode), c.keys);
        GfxRun plain(on_screen(c.mode, ""));
        ASSERT_EQ(run.result.error_code, 0) << what << run.err;
        std::vector<std::string> got;
        for (uint16_t k = 1; k <= 5; ++k) got.push_back(run.string(k));
        EXPECT_EQ(got, c.read) << what;
        EXPECT_TRUE(frame(run) == frame(plain)) << what << ": the dialog left pixels behind";
    }
}

TEST(GraphicsDialog, TheOpenFormShowsItsMarksFieldAndGroupCaption) {
    // Mode 12, cells of 8 by 16: the marks in the first cell of each item's
    // middle row, the field's text one cell in, the group's caption on its
    // top edge. Space on Left moves the set mark from Middle to Left.
    GfxRun run(graphics_form(12), "{Wait 1}");
    const platform::TextScreen& s = run.machine.screen;
    EXPECT_EQ(s.cell(6, 13).ch, 'o');  // Left, cleared
    EXPECT_EQ(s.cell(7, 13).ch, 4);    // Middle, set
    EXPECT_EQ(s.cell(9, 13).ch, 219);  // Bold, cleared: row 8 lies above its top at 136
    EXPECT_EQ(s.cell(6, 15).ch, 'L');
    EXPECT_EQ(s.cell(7, 29).ch, 'a');  // the field's text on its middle row
    EXPECT_EQ(s.cell(7, 31).ch, 'c');
    EXPECT_EQ(s.cell(6, 13).attr >> 4 & 7, 1);  // marks on the mark background
    GfxRun chosen(graphics_form(12), "{Wait 1} {Tab}{Tab} {Wait 1}");
    const platform::TextScreen& t = chosen.machine.screen;
    EXPECT_EQ(t.cell(6, 13).ch, 4);
    EXPECT_EQ(t.cell(7, 13).ch, 'o');
    EXPECT_EQ(t.cell(9, 13).ch, 'x');
    // The group box is an outline in the control foreground around the radios.
    EXPECT_EQ(pixel(run, 96, 120), 7);
    EXPECT_EQ(pixel(run, 207, 120), 7);
    EXPECT_EQ(s.cell(5, 18).ch, 'S');
    EXPECT_EQ(s.cell(5, 21).ch, 'e');

    // Pixel mode: both radios' centre pixels in the control foreground, the
    // ring of radius 1 round it differs between the set Middle and the
    // cleared Left; the cleared check box's rectangle in the foreground and
    // its inside in the mark background.
    GfxRun open(graphics_form(1000), "{Wait 1}");
    const int cw = open.rt.console.display.control_cell_width, ch = open.rt.console.display.control_cell_height;
    const int x0 = 80 / cw * cw + cw, y0 = 64 / ch * ch + ch;
    const int left_y = y0 + 16 + 8 - ch / 2, middle_y = y0 + 32 + 8 - ch / 2, bold_y = y0 + 56 + 8 - ch / 2;
    const int centre_x = x0 + 16 + cw / 2;
    EXPECT_EQ(pixel(open, centre_x, middle_y + ch / 2), 7);
    EXPECT_EQ(pixel(open, centre_x, left_y + ch / 2), 7);
    EXPECT_EQ(pixel(open, centre_x + 1, left_y + ch / 2), 1);
    EXPECT_NE(pixel(open, centre_x + 1, middle_y + ch / 2), 1);
    EXPECT_EQ(pixel(open, x0 + 16, bold_y), 7);
    EXPECT_EQ(pixel(open, x0 + 16 + cw, bold_y + ch), 7);
    EXPECT_EQ(pixel(open, x0 + 16 + cw / 2, bold_y + ch / 2), 1);
}

TEST(GraphicsDialog, ABoxTooLargeForTwoImagesRaises1044AndPutsAllBack) {
    // Mode 12: a box of 616 by 472 pixels has halves of more than 64 KiB.
    const std::string source =
        ".array string t\n    screen #12, #0, #0, #0\n"
        "    line 0, #40, #60, 0, #300, #200, #3, 2, #0\n"
        "    button #\"Mine\", #77, #0, #1, #0, #400, #300, #80, #30, #14, #1\n"
        "    dim as:t, #0\n    let #\"ok,1,1,60,30,1,OK\", as:t[#0]\n";
    GfxRun big(source + "    dialog as:t[#0], #1, #0, #0, #600, #440, #\"Big\"\n    end\n");
    GfxRun plain(source + "    end\n");
    EXPECT_EQ(big.result.error_code, 1044) << big.err;
    EXPECT_TRUE(frame(big) == frame(plain)) << "the screen is not as before the dialog";
    ASSERT_EQ(big.rt.ui.controls.in_use, 1);
    EXPECT_EQ(big.rt.ui.controls.slots[0].id, 77);
    EXPECT_FALSE(big.rt.ui.dialog.running);
}

TEST(GraphicsDialog, FileDialogChoosesByMouseInTheListAndOk) {
    const std::string dir = make_temp_dir();
    std::filesystem::create_directories(dir + "/SUB");
    write_file(dir + "/only.txt", "x");
    const std::string body =
        "    fileopen #\"Text\\0*.TXT\", #\"\", #\"\", #\"Open\"\n"
        "    let dialogitem(#102), s:r1\n    let dialogitem(#100), s:r2\n"
        "    let dialogitem(#101), s:r3\n";
    // Mode 12: the file list's first row at y 144, OK at (288, 33).
    GfxRun run(on_screen(12, body), "{Mouse 60 150}{Click}{Mouse 300 45}{Click}", std::nullopt, dir);
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.string(kR1), "1");
    EXPECT_EQ(run.string(kR2), "ONLY.TXT");
    EXPECT_EQ(run.string(kR3), "");  // the root: no directory below it
    // Typed and accepted with Enter in every graphics mode, each with the
    // template of its cell height: the file list's first row and its eleven
    // rows show which (the first whole cell row at or below its top).
    const struct Case { int mode, first_row; } cases[] = {{2, 72}, {8, 72}, {9, 126}, {12, 144}, {1000, -1}};
    for (const Case& c : cases) {
        const std::string what = "mode " + std::to_string(c.mode);
        GfxRun typed(on_screen(c.mode, body), "only.txt{Enter}", std::nullopt, dir);
        GfxRun plain(on_screen(c.mode, ""));
        ASSERT_EQ(typed.result.error_code, 0) << what << typed.err;
        EXPECT_EQ(typed.string(kR1), "1") << what;
        EXPECT_EQ(typed.string(kR2), "only.txt") << what;
        EXPECT_TRUE(frame(typed) == frame(plain)) << what << ": the dialog left pixels behind";
        if (c.first_row < 0) continue;
        EXPECT_EQ(typed.rt.ui.dialog.texts[3].first_row, c.first_row) << what;
        EXPECT_EQ(typed.rt.ui.dialog.texts[3].rows, 11) << what;
    }
}

}  // namespace
}  // namespace vex::test
