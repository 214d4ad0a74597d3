// The graphics statements and functions run as programs on a headless
// machine: the state they leave and the pixels they draw.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/console_run.h"
#include "platform/fonts/rom_fonts.h"
#include "platform/video/display_picture.h"

namespace vex::test {
namespace {

namespace lib = platform::graphics;

struct GraphicsRun : ConsoleRun {
    GraphicsRun(const std::string& source, lib::Adapter adapter = lib::Adapter::Vga,
                const std::function<void(Runtime&)>& prepare_runtime = {})
        : ConsoleRun(source, {}, [adapter](platform::Machine& m) { m.graphics.set_adapter(adapter); },
                     prepare_runtime) {}
    const console::DisplayState& display() const { return rt.console.display; }
    int pixel(int x, int y) const { return machine.graphics.get_pixel(x, y); }
};

// The body runs in `mode`; integer variables 1 to 5 take its results.
std::string in_mode(int mode, const std::string& body) {
    return ".int v1 v2 v3 v4 v5\n    screen #" + std::to_string(mode) + ", #0, #0, #0\n" + body + "    end\n";
}

TEST(ScreenModeStatement, ModesOnEachAdapter) {
    const struct Case {
        lib::Adapter adapter;
        int mode;
        uint16_t error;
        int width, height, cell_height, columns, rows;
        int32_t max_palette;
        float aspect;
    } cases[] = {
        {lib::Adapter::Vga, 2, 0, 640, 200, 8, 80, 25, 15, 0.41667f},
        {lib::Adapter::Vga, 8, 0, 640, 200, 8, 80, 25, 15, 0.41667f},
        {lib::Adapter::Vga, 9, 0, 640, 350, 14, 80, 25, 63, 0.72917f},
        {lib::Adapter::Vga, 12, 0, 640, 480, 16, 80, 30, 33554431, 1.0f},
        {lib::Adapter::Vga, 1000, 0, 640, 480, 16, 640, 480, 33554431, 1.0f},
        {lib::Adapter::Ega, 9, 0, 640, 350, 14, 80, 25, 63, 0.72917f},
        {lib::Adapter::Ega, 1000, 0, 640, 350, 14, 640, 350, 63, 0.72917f},
        {lib::Adapter::Cga, 2, 0, 640, 200, 8, 80, 25, 15, 0.41667f},
        {lib::Adapter::Cga, 1000, 0, 640, 200, 8, 640, 200, 15, 0.41667f},
        // Refusals leave text mode as it was.
        {lib::Adapter::Ega, 12, 1023, 640, 200, 8, 80, 25, 31, 0.0f},
        {lib::Adapter::Cga, 9, 1023, 640, 200, 8, 80, 25, 31, 0.0f},
        {lib::Adapter::None, 2, 1023, 640, 200, 8, 80, 25, 31, 0.0f},
        {lib::Adapter::Vga, 7, 1023, 640, 200, 8, 80, 25, 31, 0.0f},
    };
    for (const Case& c : cases) {
        GraphicsRun run(in_mode(c.mode, ""), c.adapter);
        const std::string what = "mode " + std::to_string(c.mode) + " adapter " + std::to_string(int(c.adapter));
        EXPECT_EQ(run.result.error_code, c.error) << what;
        const console::DisplayState& d = run.display();
        EXPECT_EQ(d.screen_mode, c.error ? 0 : c.mode) << what;
        EXPECT_EQ(d.screen_width, c.width) << what;
        EXPECT_EQ(d.screen_height, c.height) << what;
        EXPECT_EQ(d.cell_height, c.cell_height) << what;
        EXPECT_EQ(run.rt.console.area_right, c.columns) << what;
        EXPECT_EQ(run.rt.console.area_bottom, c.rows) << what;
        EXPECT_EQ(d.max_palette, c.max_palette) << what;
        EXPECT_FLOAT_EQ(d.default_aspect, c.aspect) << what;
        EXPECT_EQ(run.machine.graphics.active(), c.error == 0) << what;
    }
}

// A front end that shows text only, as the terminal does.
class TextOnlyFrontEnd final : public platform::FrontEnd {
public:
    explicit TextOnlyFrontEnd(bool graphics = false) : graphics_(graphics) {}
    void poll(platform::Machine&) override {}
    bool wait_for_input(platform::Machine&) override { return false; }
    bool input_exhausted() const override { return true; }
    bool shows_graphics() const override { return graphics_; }

private:
    bool graphics_;
};

TEST(ScreenModeStatement, AFrontEndWithoutGraphicsHandsOverOrRefuses) {
    // No front end to hand over to: the mode is refused with the reason.
    ConsoleRun alone(in_mode(12, ""), {},
                     [](platform::Machine& m) { m.front_end = std::make_unique<TextOnlyFrontEnd>(); });
    EXPECT_EQ(alone.result.error_code, 1023);
    EXPECT_NE(alone.err.find("needs a display"), std::string::npos) << alone.err;
    EXPECT_EQ(alone.rt.console.display.screen_mode, 0);
    EXPECT_FALSE(alone.machine.graphics.active());

    // One that opens: the run goes on there, in the mode, drawing.
    ConsoleRun moved(in_mode(12, "    pset 0, #10, #20, #14\n"), {}, [](platform::Machine& m) {
        m.front_end = std::make_unique<TextOnlyFrontEnd>();
        m.open_graphics_front_end = [](platform::Machine&) -> std::unique_ptr<platform::FrontEnd> {
            return std::make_unique<TextOnlyFrontEnd>(true);
        };
    });
    ASSERT_EQ(moved.result.error_code, 0) << moved.err;
    EXPECT_EQ(moved.rt.console.display.screen_mode, 12);
    EXPECT_TRUE(moved.machine.front_end->shows_graphics());
    EXPECT_FALSE(moved.machine.open_graphics_front_end);
    EXPECT_EQ(moved.machine.graphics.get_pixel(10, 20), 14);
}

TEST(ScreenModeStatement, BackToTextAndTheMenuBarHeight) {
    // Mode 12 under a menu bar: the bar is a cell high and the text area starts on row 2.
    GraphicsRun menu(in_mode(12, ""), lib::Adapter::Vga, [](Runtime& rt) { rt.console.origins.menu_lines = 1; });
    EXPECT_EQ(menu.rt.console.origins.menu_height, 16);
    EXPECT_EQ(menu.rt.console.area_top, 2);

    GraphicsRun back(in_mode(9, "    screen #0, #0, #0, #0\n    print #\"text\"\n"));
    ASSERT_EQ(back.result.error_code, 0) << back.err;
    EXPECT_EQ(back.display().screen_mode, 0);
    EXPECT_EQ(back.display().screen_height, 200);
    EXPECT_EQ(back.display().max_palette, 31);
    EXPECT_FLOAT_EQ(back.display().default_aspect, 0.72917f);  // kept
    EXPECT_FALSE(back.machine.graphics.active());
    EXPECT_EQ(back.row(0), "text");
}

TEST(ScreenModeStatement, Mode12ShowsColourRegistersThroughThePalette) {
    GraphicsRun run(in_mode(12, "    palette #6, #16744448L\n    pset 0, #1, #1, #6\n"));
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    const lib::GraphicsLibrary& g = run.machine.graphics;
    EXPECT_EQ(g.palette_register(6), 6);
    // 0xFF8000: blue 255, green 128, red 0 in the table; registers 0, 32, 63.
    EXPECT_EQ(run.rt.palette_table[24], 0xFF);
    EXPECT_EQ(run.rt.palette_table[25], 0x80);
    EXPECT_EQ(run.rt.palette_table[26], 0x00);
    const lib::Rgb6 c = g.colour_register(6);
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 32);
    EXPECT_EQ(c.b, 63);
    EXPECT_EQ(g.shown_rgb(run.pixel(1, 1)), 0x0082FFu);  // 32 * 255 / 63 = 129.5, rounded
}

TEST(ColourStatement, ByMode) {
    const struct Case {
        int mode;
        const char* statement;
        uint16_t error;
        int32_t foreground, background;
    } cases[] = {
        {0, "color2 #28, #9", 0, 4, 1},      // blink and bright taken out; attribute below
        {9, "color2 #20, #1", 1029, 20, 1},  // above the maximum colour: refused, foreground kept
        {12, "color2 #20, #1", 0, 20, 1},    // no range check in mode 12
        {2, "color2 #3, #1", 237, 3, 1},
        {9, "color2 #14, #9", 0, 14, 9},     // cell modes keep the background as given
    };
    for (const Case& c : cases) {
        GraphicsRun run(c.mode ? in_mode(c.mode, std::string("    ") + c.statement + "\n")
                               : std::string("    ") + c.statement + "\n    end\n");
        EXPECT_EQ(run.result.error_code, c.error) << c.mode << " " << c.statement;
        EXPECT_EQ(run.display().foreground, c.foreground) << c.mode << " " << c.statement;
        EXPECT_EQ(run.display().background, c.background) << c.mode << " " << c.statement;
        if (c.mode == 0) {
            EXPECT_EQ(run.display().text_attribute, 0x9C);
        }
    }
    // In mode 9 the colour statement sets the drawing colour and the adapter background.
    GraphicsRun run(in_mode(9, "    color2 #14, #1\n    pset 0, #3, #3, #32001\n"));
    EXPECT_EQ(run.pixel(3, 3), 14);
    EXPECT_EQ(run.machine.graphics.color(), 14);
    EXPECT_EQ(run.machine.graphics.palette_register(0), 1);  // background colour 1's palette value
}

TEST(DrawingStatements, EveryStatementRefusesTextModeAfterReadingItsOperands) {
    // Trapped, each refusal goes on with the next statement: the operands were all read.
    GraphicsRun run(R"(
.int count
.array int img
    dim ai:img, #10
    trap #5
    line 0, #1, #1, 0, #5, #5, #4, 2, #0
    let {ti0 = add.i i:count, #1} ti0, i:count
    circle 0, #1, #1, #5.0, #4, #32001.0, #32001.0, #32001.0
    let {ti0 = add.i i:count, #1} ti0, i:count
    paint 0, #1, #1, #4, #4, #0
    let {ti0 = add.i i:count, #1} ti0, i:count
    pset 0, #1, #1, #4
    let {ti0 = add.i i:count, #1} ti0, i:count
    preset 0, #1, #1, #4
    let {ti0 = add.i i:count, #1} ti0, i:count
    gget 0, #1, #1, 0, #3, #3, ai:img[#0]
    let {ti0 = add.i i:count, #1} ti0, i:count
    gput 0, #1, #1, ai:img[#0], 0
    let {ti0 = add.i i:count, #1} ti0, i:count
    end
)");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.integer(1), 7);
    EXPECT_FLOAT_EQ(run.real(0), 1028.0f);
}

TEST(LineStatement, LinesBoxesAndTheirSteps) {
    const struct Case {
        const char* code;
        std::vector<std::pair<int, int>> lit, dark;
        int end_x, end_y;
    } cases[] = {
        {"line 0, #10, #10, 0, #20, #10, #4, 0, #0", {{10, 10}, {15, 10}, {20, 10}}, {{21, 10}}, 20, 10},
        // Relative: by (5, 5) from (100, 100), then a line by (10, 0).
        {"pset 0, #100, #100, #0\n    line 1, #5, #5, 1, #10, #0, #4, 0, #0", {{105, 105}, {115, 105}}, {}, 115, 105},
        // P1 omitted with a box byte: a plain line from the position to P2.
        {"pset 0, #30, #30, #0\n    line 0, #32001, #0, 0, #40, #30, #4, 2, #0", {{30, 30}, {40, 30}}, {{35, 31}}, 40, 30},
        {"line 0, #10, #10, 0, #20, #20, #4, 1, #0", {{10, 10}, {20, 20}, {10, 15}}, {{15, 15}}, 20, 20},
        {"line 0, #10, #10, 0, #20, #20, #4, 2, #0", {{10, 10}, {15, 15}, {20, 20}}, {{21, 15}}, 20, 20},
        // An unknown step pair draws nothing, yet a box statement still moves to P2.
        {"line 2, #10, #10, 0, #20, #20, #4, 1, #0", {}, {{10, 10}, {20, 20}}, 20, 20},
        // Box with both steps: corners (50, 50) and (60, 55); the position at corner 2.
        {"pset 0, #40, #40, #0\n    line 1, #10, #10, 1, #10, #5, #4, 2, #0", {{50, 50}, {60, 55}}, {{61, 55}}, 60, 55},
    };
    for (const Case& c : cases) {
        GraphicsRun run(in_mode(12, std::string("    ") + c.code + "\n    let gpos(#0), i:1\n    let gpos(#1), i:2\n"),
                        lib::Adapter::Vga);
        ASSERT_EQ(run.result.error_code, 0) << run.err;
        for (auto [x, y] : c.lit) EXPECT_EQ(run.pixel(x, y), 4) << c.code << " at " << x << "," << y;
        for (auto [x, y] : c.dark) EXPECT_EQ(run.pixel(x, y), 0) << c.code << " at " << x << "," << y;
        EXPECT_EQ(run.integer(1), c.end_x) << c.code;
        EXPECT_EQ(run.integer(2), c.end_y) << c.code;
        EXPECT_EQ(run.machine.graphics.color(), 15) << "the drawing colour is back";
    }
}

TEST(CircleStatement, RadiiFollowTheAspectOfTheMode) {
    const char* circle = "    circle 0, #320, #175, #100.0, #4, #32001.0, #32001.0, #32001.0\n";
    GraphicsRun mode9(in_mode(9, circle));
    ASSERT_EQ(mode9.result.error_code, 0) << mode9.err;
    EXPECT_EQ(mode9.pixel(420, 175), 4);
    EXPECT_EQ(mode9.pixel(320, 175 - 72), 4);
    EXPECT_EQ(mode9.pixel(320, 175 - 73), 0);
    GraphicsRun mode12(in_mode(12, circle));
    EXPECT_EQ(mode12.pixel(420, 175), 4);
    EXPECT_EQ(mode12.pixel(320, 75), 4);
    EXPECT_EQ(mode12.pixel(220, 175), 4);
}

TEST(CircleStatement, NegativeAnglesDrawAPieSlice) {
    // -pi/4 to -3pi/4: the arc from 45 to 135 degrees and both edges to the centre.
    GraphicsRun run(in_mode(12, "    circle 0, #200, #200, #50.0, #4, #-0.7854, #-2.3562, #32001.0\n"
                                "    let gpos(#0), i:1\n"));
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.pixel(200, 150), 4);  // top of the arc
    EXPECT_EQ(run.pixel(200, 200), 4);  // the centre, where both edges meet
    EXPECT_EQ(run.pixel(220, 180), 4);  // on the 45 degree edge
    EXPECT_EQ(run.pixel(180, 180), 4);  // on the 135 degree edge
    EXPECT_EQ(run.pixel(250, 200), 0);  // 0 degrees is not on the arc
    EXPECT_EQ(run.pixel(200, 250), 0);
    EXPECT_EQ(run.integer(1), 200);
    // A whole circle has no edges.
    GraphicsRun whole(in_mode(12, "    circle 0, #200, #200, #50.0, #4, #32001.0, #32001.0, #32001.0\n"));
    EXPECT_EQ(whole.pixel(200, 200), 0);
    EXPECT_EQ(whole.pixel(200, 250), 4);
}

TEST(FillStatement, FillsToTheBorderAndOmittedRules) {
    const std::string box = "    line 0, #10, #10, 0, #60, #60, #15, 1, #0\n    line 0, #20, #20, 0, #50, #50, #15, 1, #0\n";
    GraphicsRun ring(in_mode(12, box + "    paint 0, #15, #15, #4, #15, #0\n"));
    ASSERT_EQ(ring.result.error_code, 0) << ring.err;
    EXPECT_EQ(ring.pixel(15, 15), 4);
    EXPECT_EQ(ring.pixel(55, 35), 4);
    EXPECT_EQ(ring.pixel(35, 35), 0);  // the inner box stays empty
    EXPECT_EQ(ring.pixel(5, 5), 0);
    // 9999 stands for an omitted fill colour: the foreground fills, up to a border of that colour.
    GraphicsRun omitted(in_mode(12, "    color #2\n    line 0, #10, #10, 0, #60, #60, #2, 1, #0\n"
                                    "    paint 0, #30, #30, #9999, #32001, #0\n"));
    ASSERT_EQ(omitted.result.error_code, 0) << omitted.err;
    EXPECT_EQ(omitted.pixel(30, 30), 2);
    EXPECT_EQ(omitted.pixel(5, 5), 0);
    // A string where the fill colour goes is no number: omitted as well.
    GraphicsRun text(in_mode(12, "    color #5\n    line 0, #10, #10, 0, #60, #60, #5, 1, #0\n"
                                 "    paint 0, #30, #30, #\"x\", #32001, #0\n"));
    EXPECT_EQ(text.pixel(30, 30), 5);
}

TEST(PixelStatements, ColoursOriginAndThePixelFunction) {
    GraphicsRun run(in_mode(12, "    color2 #3, #1\n    preset 0, #2, #2, #32001\n    pset 0, #4, #4, #32001\n"
                                "    pset 0, #6, #6, #9\n    let point(#6, #6), i:1\n    let point(#700, #6), i:2\n"));
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.pixel(2, 2), 1);  // reset: the background colour
    EXPECT_EQ(run.pixel(4, 4), 3);
    EXPECT_EQ(run.integer(1), 9);
    EXPECT_EQ(run.integer(2), 0);  // off the screen

    // Under a menu bar 16 pixels high, (0, 0) is screen pixel (0, 16).
    GraphicsRun menu(in_mode(12, "    pset 0, #0, #0, #7\n    let gpos(#1), i:1\n    let point(#0, #0), i:2\n"),
                     lib::Adapter::Vga, [](Runtime& rt) { rt.console.origins.menu_lines = 1; });
    EXPECT_EQ(menu.pixel(0, 16), 7);
    EXPECT_EQ(menu.pixel(0, 0), 0);
    EXPECT_EQ(menu.integer(1), 0);
    EXPECT_EQ(menu.integer(2), 7);
}

TEST(PixelFunction, InTextModeTheLibraryEndsTheProgram) {
    GraphicsRun run(".int v\n    let point(#1, #1), i:1\n    print #\"not reached\"\n    end\n");
    EXPECT_EQ(run.result.exit_status, 255);
    EXPECT_NE(run.mirrored.find("BGI Error: Graphics not initialized (use 'initgraph')"), std::string::npos)
        << run.mirrored;
    EXPECT_EQ(run.mirrored.find("not reached"), std::string::npos);
}

TEST(ImageStatements, CaptureAndPasteWithEachAction) {
    // A 4x2 image: colours 5 and 3; pasted over colour 6 by each action.
    const struct Case {
        int action, expected_on_5, expected_on_3;
    } cases[] = {{0, 5, 3}, {1, 10, 12}, {2, 5 & 6, 3 & 6}, {3, 5 | 6, 3 | 6}, {4, 5 ^ 6, 3 ^ 6}, {7, 5 ^ 6, 3 ^ 6}};
    for (const Case& c : cases) {
        GraphicsRun run(in_mode(12, R"(.array int img
    dim ai:img, #20
    line 0, #0, #0, 0, #1, #1, #5, 2, #0
    line 0, #2, #0, 0, #3, #1, #3, 2, #0
    gget 0, #0, #0, 0, #3, #1, ai:img[#1]
    line 0, #100, #100, 0, #110, #110, #6, 2, #0
    gput 0, #101, #101, ai:img[#1], )" + std::to_string(c.action) + "\n"));
        ASSERT_EQ(run.result.error_code, 0) << run.err;
        EXPECT_EQ(run.pixel(101, 101), c.expected_on_5) << "action " << c.action;
        EXPECT_EQ(run.pixel(104, 102), c.expected_on_3) << "action " << c.action;
        EXPECT_EQ(run.pixel(105, 101), 6) << "beyond the image, action " << c.action;
    }
}

TEST(ImageStatements, ImagesStayInsideTheirArray) {
    const struct Case {
        const char* code;
        uint16_t error;
        const char* says;
    } cases[] = {
        // 100x100 needs 5004 bytes; the array holds 22 bytes of elements.
        {"gget 0, #0, #0, 0, #99, #99, ai:img[#0]", 1025, "needs 5004 bytes"},
        {"gget 0, #0, #0, 0, #99, #99, i:1", 1025, ""},
        {"gput 0, #0, #0, i:1, 0", 1026, ""},
        // A header that claims more rows than the array holds.
        {"let #50, ai:img[#0]\n    let #50, ai:img[#1]\n    gput 0, #0, #0, ai:img[#0], 0", 1026, "beyond the end"},
        // The last element still holds a 1x1 image: 4 bytes of header and one of pixels.
        {"gget 0, #0, #0, 0, #0, #0, ai:img[#8]\n    gput 0, #5, #5, ai:img[#8], 0", 0, ""},
    };
    for (const Case& c : cases) {
        GraphicsRun run(in_mode(12, std::string(".array int img\n    dim ai:img, #10\n    ") + c.code + "\n"));
        EXPECT_EQ(run.result.error_code, c.error) << c.code;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

TEST(FontStatements, DefineSelectAndMetrics) {
    // Widths from heights, and the library font chosen by name and style.
    GraphicsRun run(in_mode(1000, R"(    fontdef #3, #12, #0, #0, #0, #0, #0, #0, #0, #0, #0, #0, #0, #1, #"10"
    fontdef #4, #20, #0, #0, #0, #0, #0, #0, #0, #0, #0, #0, #0, #1, #"Helvetica"
    fontdef #5, #20, #0, #0, #0, #0, #0, #0, #0, #0, #0, #0, #0, #0, #"a name of far more than nineteen"
    font #3
    let fontmetric(#1), i:1
    let textwidth(#"mm"), i:2
    let fontmetric(#9), i:3
    font #4
)"));
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    const console::DisplayState& d = run.display();
    EXPECT_EQ(d.fonts[3].width, 8);
    EXPECT_EQ(d.fonts[4].width, 10);
    EXPECT_EQ(std::string(d.fonts[5].name), "a name of far more ");
    EXPECT_EQ(run.integer(1), 12);  // cell height of font 3: "A" 12 pixels high
    EXPECT_EQ(run.integer(2), 16);  // "m" 8 wide
    EXPECT_EQ(run.integer(3), 0);
    EXPECT_EQ(d.current_font, 4);
    EXPECT_EQ(run.machine.graphics.text_font(), 2);  // letters, style 1: the small font
    EXPECT_EQ(d.cell_height, 20);

    GraphicsRun ten(in_mode(1000, "    fontdef #3, #12, #0, #0, #0, #0, #0, #0, #0, #0, #0, #0, #0, #1, #\"10\"\n"
                                  "    font #3\n"));
    EXPECT_EQ(ten.machine.graphics.text_font(), 10);

    const struct Refusal {
        int mode;
        const char* code;
        uint16_t error;
    } refusals[] = {
        {12, "fontdef #3, #12, #0, #0, #0, #0, #0, #0, #0, #0, #0, #0, #0, #1, #\"1\"", 1028},
        {1000, "fontdef #0, #12, #0, #0, #0, #0, #0, #0, #0, #0, #0, #0, #0, #1, #\"1\"", 1030},
        {1000, "fontdef #11, #12, #0, #0, #0, #0, #0, #0, #0, #0, #0, #0, #0, #1, #\"1\"", 1030},
        {1000, "font #3", 1031},
        {1000, "font #-1", 1030},
        {0, "font #0", 1031},
    };
    for (const Refusal& r : refusals) {
        GraphicsRun bad(r.mode ? in_mode(r.mode, std::string("    ") + r.code + "\n")
                               : std::string("    ") + r.code + "\n    end\n");
        EXPECT_EQ(bad.result.error_code, r.error) << r.code;
    }
}

TEST(TextInGraphics, CellModesDrawTheRomFontInCells) {
    GraphicsRun run(in_mode(12, "    color #14\n    locate #2, #3, #0\n    print.semi #\"A\"\n"));
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(run.pixel(16 + x, 16 + y), (platform::fonts::kRom8x16['A' * 16 + y] & (0x80 >> x)) ? 14 : 0);
    EXPECT_EQ(run.row(1).substr(0, 3), "  A");
}

TEST(TextInGraphics, PixelModeDrawsGlyphsAdvancesAndScrolls) {
    GraphicsRun run(in_mode(1000, "    color #15\n    print.semi #\"HI\"\n"));
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    int ink = 0, low = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (run.pixel(x, y) == 15) {
                ++ink;
                low = std::max(low, y);
            }
    EXPECT_GT(ink, 20);
    EXPECT_LT(low, 16);  // within the first line
    EXPECT_EQ(run.rt.console.cursor_column, run.machine.graphics.get_x());
    EXPECT_GT(run.rt.console.cursor_column, 8);

    // 31 lines on a 30-line screen: the first line scrolled away, the last at the bottom.
    std::string lines = "    color #15\n    print #\"X\"\n";
    for (int i = 0; i < 30; ++i) lines += "    print #\"M\"\n";
    GraphicsRun scroll(in_mode(1000, lines));
    ASSERT_EQ(scroll.result.error_code, 0) << scroll.err;
    EXPECT_EQ(scroll.rt.console.cursor_row, 464);
    int top_ink = 0, bottom_ink = 0;
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y) {
            top_ink += scroll.pixel(x, y) == 15;
            bottom_ink += scroll.pixel(x, 448 + y) == 15;
        }
    EXPECT_GT(top_ink, 0);      // an M moved up into the first line
    EXPECT_GT(bottom_ink, 0);   // the last M, one line above the cursor
}

// Cell modes keep the text screen's layout: zones, wrapping and scrolling as
// in text mode, each cell drawn with the ROM font of the mode's cell height.
TEST(TextInGraphics, CellModesLayOutZonesAndScrollAsTextMode) {
    std::string body = "    color #15\n    print.comma #\"A\"\n    print.comma #\"B\"\n    print #\"C\"\n";
    for (int i = 0; i < 24; ++i)
        body += "    print.semi #\"" + std::to_string(i) + "\"\n    print.comma #\"z\"\n    print #\"y\"\n";
    GraphicsRun text(in_mode(0, body));
    GraphicsRun cells(in_mode(9, body));
    ASSERT_EQ(text.result.error_code, 0) << text.err;
    ASSERT_EQ(cells.result.error_code, 0) << cells.err;
    EXPECT_EQ(text.row(0).substr(0, 2), "0z") << "the first line scrolled away";
    EXPECT_GT(text.row(0).find('y'), 2u) << "the next zone";
    for (int r = 0; r < 25; ++r) EXPECT_EQ(cells.row(r), text.row(r)) << "row " << r;
    const lib::GraphicsLibrary& g = cells.machine.graphics;
    for (int r : {0, 23}) {
        const std::string row = cells.row(r) + std::string(80, ' ');
        for (int c = 0; c < 20; ++c) {
            const uint8_t ch = static_cast<uint8_t>(row[c]);
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(g.get_pixel(8 * c + x, 14 * r + y),
                              (platform::fonts::kRom8x14[ch * 14 + y] & (0x80 >> x)) ? 15 : 0)
                        << "row " << r << " column " << c;
        }
    }
}

// What ImageMagick reads of the top `rows` pixel rows of a PNG: hex colours, row by row.
std::vector<std::string> png_rows(const std::string& png, int rows) {
    const ProcessResult r = run_process("convert " + shell_quote(png) + " -crop 640x" + std::to_string(rows) +
                                        "+0+0 -depth 8 txt:- | sed -n 's/.*#\\([0-9A-F]\\{6\\}\\).*/\\1/p'");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    std::vector<std::string> out;
    std::istringstream in(r.out);
    for (std::string hex; in >> hex;) out.push_back(hex);
    EXPECT_EQ(out.size(), 640u * rows);
    return out;
}

struct Box {
    int left = 640, top = 1000, right = -1, bottom = -1, count = 0;
};

// The box around the pixels of colour `hex` in a band 640 pixels wide.
Box box_of(const std::vector<std::string>& band, const std::string& hex) {
    Box b;
    for (size_t i = 0; i < band.size(); ++i) {
        if (band[i] != hex) continue;
        const int x = static_cast<int>(i % 640), y = static_cast<int>(i / 640);
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        ++b.count;
    }
    return b;
}

// The line editor shows a block cursor in graphics: the cell under it, one
// pixel more each way as the library's image of a cell is, drawn inverted
// while a key is awaited, moving on with each key and gone after.
TEST(TextInGraphics, TheLineEditorDrawsABlockCursor) {
    const std::string dir = make_temp_dir();
    for (int mode : {12, 1000}) {
        SCOPED_TRACE(mode);
        const std::string before = dir + "/before.png", after = dir + "/after.png";
        ConsoleRun run(".string k\n    screen #" + std::to_string(mode) +
                           ", #0, #0, #0\n    color #7\n    print.semi #\"go\"\n    input s:k\n    end\n",
                       "{Wait 100}{Snap " + before + "}x{Wait 100}{Snap " + after + "}{Enter}");
        ASSERT_EQ(run.result.error_code, 0) << run.err;
        EXPECT_EQ(run.string(1), "x");
        // Colour 15 (the inverse of the background) shows VGA colour register 15.
        const std::vector<std::string> a = png_rows(before, 24), b = png_rows(after, 24);
        const Box first = box_of(a, "AAAAFF"), second = box_of(b, "AAAAFF");
        EXPECT_EQ(first.right - first.left + 1, 9);
        EXPECT_EQ(first.bottom - first.top + 1, 17);
        EXPECT_EQ(first.count, 9 * 17) << "solid";
        EXPECT_EQ(second.count, 9 * 17);
        EXPECT_EQ(second.top, first.top);
        EXPECT_EQ(second.left, first.left + 8) << "the cursor moved on by the typed key";
        if (mode == 12) {
            EXPECT_EQ(first.left, 16) << "the third cell";
        }
        const Box prompt = box_of(a, "AAAAAA"), typed = box_of(b, "AAAAAA");
        EXPECT_GT(prompt.count, 0) << "the prompt is drawn";
        EXPECT_LT(prompt.right, first.left) << "left of the cursor";
        EXPECT_GE(typed.right, first.left) << "the typed key is drawn where the cursor was";
        for (int y = 0; y < run.rt.console.display.screen_height; ++y)
            for (int x = 0; x < 640; ++x)
                ASSERT_NE(run.machine.graphics.get_pixel(x, y), 15) << "the cursor stayed at " << x << "," << y;
    }
}

TEST(SystemInformation, GraphicsItems) {
    GraphicsRun run(in_mode(9, R"(    let sysinfo(#1), i:1
    let sysinfo(#2), i:2
    let sysinfo(#6), i:3
    let sysinfo(#7), i:4
    let sysinfo(#17), i:5
)"));
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.integer(1), 640);
    EXPECT_EQ(run.integer(2), 350);
    EXPECT_EQ(run.integer(3), 63);
    EXPECT_EQ(run.integer(4), 9);
    EXPECT_EQ(run.integer(5), 16);
    GraphicsRun pixel(in_mode(1000, "    let sysinfo(#7), i:1\n"), lib::Adapter::Ega);
    EXPECT_EQ(pixel.integer(1), 9);  // the class of pixel mode on an EGA
}

TEST(DumpScreenPng, GraphicsModesAtTheirOwnSizeInTheColoursShown) {
    const std::string dir = make_temp_dir();
    const std::string src = dir + "/draw.vas", exe = dir + "/DRAW.EXE", png = dir + "/screen.png";
    {
        std::FILE* f = std::fopen(src.c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs(in_mode(9, "    line 0, #10, #10, 0, #40, #40, #4, 2, #0\n    palette #4, #36.0\n"
                              "    circle 0, #320, #175, #50.0, #14, #32001.0, #32001.0, #32001.0\n").c_str(), f);
        std::fclose(f);
    }
    auto r = run_process(std::string(VEX_VEXASM) + " " + shell_quote(src) + " -o " + shell_quote(exe));
    ASSERT_EQ(r.exit_status, 0) << r.err;
    for (const char* adapter : {"vga", "ega"}) {
        r = run_process(std::string(VEX_RUNVEX) + " --mirror=off --adapter=" + adapter + " --dump-screen-png=" +
                        shell_quote(png) + " " + shell_quote(exe));
        ASSERT_EQ(r.exit_status, 0) << r.err;
        // Colour 4 shows palette value 36 (bright red); colour 14 keeps its yellow.
        r = run_process("convert " + shell_quote(png) +
                        " -format '%w %h %[hex:u.p{20,20}] %[hex:u.p{370,175}] %[hex:u.p{0,0}]' info:");
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.out, "640 350 FF0000 FFFF55 000000") << adapter;
    }
    r = run_process(std::string(VEX_RUNVEX) + " --mirror=off --adapter=cga " + shell_quote(exe));
    EXPECT_EQ(r.exit_status, 1023 & 0xFF);
    r = run_process(std::string(VEX_RUNVEX) + " --adapter=hercules " + shell_quote(exe));
    EXPECT_NE(r.exit_status, 0);
    EXPECT_NE(r.err.find("--adapter is vga, ega, cga or none"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vex::test

namespace vex::test {
namespace {

TEST(KeyScriptLooks, SnapAndDumpShowTheScreenOfThatMoment) {
    const std::string dir = make_temp_dir();
    const std::string png = dir + "/mid.png", txt = dir + "/mid.txt";
    ConsoleRun run(R"(.string answer
    screen #12, #0, #0, #0
    line 0, #10, #10, 0, #40, #40, #4, 2, #0
    print #"mid"
    input s:answer
    cls
    end
)",
                   "{WaitText mid}{Snap " + png + "}{Dump " + txt + "}x{Enter}{Snap " + dir + "/no/such/dir.png}");
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.machine.graphics.get_pixel(20, 20), 0);  // cleared after the snap
    auto r = run_process("convert " + shell_quote(png) + " -format '%w %h %[hex:u.p{20,20}] %[hex:u.p{50,50}]' info:");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "640 480 AA0000 000000");
    EXPECT_EQ(read_file(txt).substr(0, 4), "mid\n");
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace vex::test

namespace vex::test {
namespace {

TEST(GraphicsDemo, DrawsWhatTheReadmeShows) {
    const std::string dir = make_temp_dir();
    const std::string exe = dir + "/GRAPHICS.EXE", png = dir + "/g.png";
    auto r = run_process(std::string(VEX_VEXASM) + " " +
                         shell_quote(std::string(VEX_SOURCE_DIR) + "/examples/graphics_demo.vas") + " -o " + shell_quote(exe));
    ASSERT_EQ(r.exit_status, 0) << r.err;
    r = run_process(std::string(VEX_RUNVEX) + " --frontend=headless --mirror=off --dump-screen-png=" + shell_quote(png) +
                    " " + shell_quote(exe));
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // ImageMagick compares the picture with the one in the README: no pixel differs.
    r = run_process("compare -metric AE " + shell_quote(png) + " " +
                    shell_quote(std::string(VEX_SOURCE_DIR) + "/docs/graphics-demo.png") + " null: 2>&1");
    EXPECT_EQ(r.out, "0") << r.err;
}

}  // namespace
}  // namespace vex::test

namespace vex::test {
namespace {

TEST(MouseInGraphics, PixelPositionsAndThePointerOverThePicture) {
    // After the mode change the reset gives the driver the screen in pixels;
    // the pointer is drawn over the framebuffer while the program waits.
    const std::string dir = make_temp_dir();
    const std::string png = dir + "/pointer.png";
    ConsoleRun run(R"(.int present mx my
.string k
    screen #12, #0, #0, #0
    line 0, #0, #0, 0, #639, #479, #1, 2, #0
    let mousereset(), i:present
    print #"go"
    input s:k
    let mousex(), i:mx
    let mousey(), i:my
    end
)",
                   "{WaitText go}{Mouse 630 470}{Snap " + png + "}{Enter}",
                   [](platform::Machine& m) { m.mouse.installed = true; });
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    EXPECT_EQ(run.integer(1), -1);
    EXPECT_EQ(run.integer(2), 630);
    EXPECT_EQ(run.integer(3), 470);
    auto r = run_process("convert " + shell_quote(png) +
                         " -format '%[hex:u.p{630,470}] %[hex:u.p{631,473}] %[hex:u.p{100,100}]' info:");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "000000 FFFFFF 0000AA") << "the arrow's outline at its tip, its body, the blue box";
    // Beyond the mode's range the driver keeps the pointer on the screen.
    ConsoleRun edge(
        ".int a\n.string b\n    screen #9, #0, #0, #0\n    let mousereset(), i:1\n    print #\"go\"\n    input s:1\n   "
        " end\n",
        "{WaitText go}{Mouse 5000 5000}{Enter}", [](platform::Machine& m) { m.mouse.installed = true; });
    EXPECT_EQ(edge.machine.mouse.x(), 639);
    EXPECT_EQ(edge.machine.mouse.y(), 349);
}

}  // namespace
}  // namespace vex::test
