// The display picture of the text screen, the ROM fonts it is drawn with,
// the adapter's colours and the PNG file, read back by ImageMagick.
#include <gtest/gtest.h>

#include "platform/fonts/rom_fonts.h"
#include "platform/machine.h"
#include "platform/video/adapter_colours.h"
#include "platform/video/display_picture.h"
#include "platform/video/png_file.h"
#include "platform/video/text_picture.h"
#include "support/test_support.h"

namespace vex::platform {
namespace {

// Pixels lie row by row with no padding, so the index is y * width + x. Nothing checks the range:
// x and y must be inside the picture, or the read runs into another row or past the end.
uint32_t pixel(const DisplayPicture& p, int x, int y) { return p.pixels[static_cast<size_t>(y) * p.width + x]; }

TEST(RomFonts, EveryHeightHasTheCodePageLayout) {
    for (int h : {8, 14, 16}) {
        for (int row = 0; row < h; ++row) {
            EXPECT_EQ(fonts::rom_glyph_row(h, 0xDB, row), 0xFF) << "full block, height " << h;
            EXPECT_EQ(fonts::rom_glyph_row(h, ' ', row), 0x00) << "space, height " << h;
            // Box drawing's vertical line reaches both edges of the cell.
            EXPECT_EQ(fonts::rom_glyph_row(h, 0xB3, row), 0x18) << "vertical line, height " << h;
        }
        // Counting the set bits over all rows shows that the letter is drawn without fixing its
        // exact shape, which differs between the three heights.
        int ink = 0;
        for (int row = 0; row < h; ++row) ink += __builtin_popcount(fonts::rom_glyph_row(h, 'A', row));
        EXPECT_GT(ink, 10) << "letter A, height " << h;
    }
    // The 8x8 underscore sits on the last row, the 8x16 one below the baseline.
    EXPECT_EQ(fonts::rom_glyph_row(8, '_', 7), 0xFF);
    EXPECT_NE(fonts::rom_glyph_row(16, '_', 13), 0x00);
}

TEST(AdapterColours, PaletteValuesAndRegisters) {
    // An EGA value holds two bits for each primary: bits 0 to 2 add 0xAA to blue, green and red,
    // bits 3 to 5 add 0x55. So 20 (010100) is red 0xAA with green 0x55, and 56 (111000) is 0x55 in
    // all three.
    const struct {
        uint8_t value;
        uint32_t rgb;
    } ega[] = {{0, 0x000000}, {1, 0x0000AA}, {20, 0xAA5500}, {7, 0xAAAAAA}, {56, 0x555555}, {63, 0xFFFFFF}, {36, 0xFF0000}};
    for (auto c : ega) EXPECT_EQ(ega_value_rgb(c.value), c.rgb) << int(c.value);
    EXPECT_EQ(text_colour_rgb(6), 0xAA5500u);
    EXPECT_EQ(text_colour_rgb(14), 0xFFFF55u);
    EXPECT_EQ(vga_register_rgb(63, 32, 1), 0xFF8204u);  // round(32*255/63) = 130, round(255/63) = 4
}

// The fixture holds one machine and one picture. at() reads whatever the last render() produced,
// so a test must render again after it changes the screen or the options.
struct TextPictureTest : ::testing::Test {
    Machine machine;
    DisplayPicture picture;
    void render(PictureOptions options = {}) { render_display(machine, options, picture); }
    // Whether cell (row, column) pixel (x, y) shows colour rgb.
    uint32_t at(int row, int column, int x, int y) const {
        // A cell is 9 pixels wide and 16 high, so x may go up to 8; x = 8 is the column that the
        // 8-pixel font has no bit for.
        return pixel(picture, column * kTextCellWidth + x, row * kTextCellHeight + y);
    }
};

TEST_F(TextPictureTest, GlyphsInTheirColoursWithTheNinthColumn) {
    machine.screen.set_cell(2, 3, Cell{'A', 0x1E});
    machine.screen.set_cell(2, 4, Cell{0xDB, 0x1E});  // line-drawing range: ninth column repeats
    machine.screen.set_cell(2, 5, Cell{0xB1, 0x1E});  // outside it: ninth column blank
    // The cursor is parked in the last cell so that it cannot draw over the cells under test.
    machine.screen.set_cursor(24, 79);
    render();
    ASSERT_EQ(picture.width, 720);
    ASSERT_EQ(picture.height, 400);
    const uint32_t yellow = 0xFFFF55, blue = 0x0000AA;
    for (int y = 0; y < 16; ++y) {
        // Font rows are bytes with the leftmost pixel in the top bit, hence the mask 0x80 >> x.
        // The attribute 0x1E is colour 14 on colour 1.
        const uint8_t bits = fonts::kRom8x16['A' * 16 + y];
        for (int x = 0; x < 8; ++x) EXPECT_EQ(at(2, 3, x, y), (bits & (0x80 >> x)) ? yellow : blue) << x << "," << y;
        EXPECT_EQ(at(2, 3, 8, y), blue);
        EXPECT_EQ(at(2, 4, 8, y), yellow);
        EXPECT_EQ(at(2, 5, 8, y), blue);
    }
    EXPECT_EQ(at(0, 0, 0, 0), 0x000000u);
}

TEST_F(TextPictureTest, BlinkPhasesAndBrightBackground) {
    // 0x9C splits into bit 7, background 1 and foreground 12. The full block covers the cell, so
    // the pixel read shows the foreground whenever the character is drawn.
    machine.screen.set_cell(0, 0, Cell{0xDB, 0x9C});  // blinking bright red on blue
    machine.screen.set_cursor(24, 79);
    render({.blink_visible = true});
    EXPECT_EQ(at(0, 0, 4, 4), 0xFF5555u);
    render({.blink_visible = false});
    EXPECT_EQ(at(0, 0, 4, 4), 0x0000AAu);
    // With bright backgrounds on, bit 7 no longer means blinking, so the block stays visible even
    // in the hidden phase.
    render({.blink_visible = false, .bright_background = true});
    EXPECT_EQ(at(0, 0, 4, 4), 0xFF5555u);
    // A space uncovers the background: bit 7 and background 1 together give colour 9.
    machine.screen.set_cell(0, 0, Cell{' ', 0x9C});
    render({.blink_visible = false, .bright_background = true});
    EXPECT_EQ(at(0, 0, 4, 4), 0x5555FFu);  // bit 7 makes the background bright blue
}

TEST_F(TextPictureTest, CursorShapes) {
    machine.screen.set_cell(5, 10, Cell{' ', 0x0A});
    machine.screen.set_cursor(5, 10);
    struct Case {
        uint8_t start, end;
        bool shown;
        int first, last;
    } cases[] = {{6, 7, true, 13, 14}, {0, 7, true, 0, 15}, {32, 0, true, 0, -1}, {6, 7, false, 0, -1}};
    for (const Case& c : cases) {
        machine.screen.set_cursor_shape(c.start, c.end);
        render({.cursor_visible = c.shown});
        for (int y = 0; y < 16; ++y) {
            const bool lit = y >= c.first && y <= c.last;
            // The two outer columns show that the cursor spans all nine pixels of the cell.
            for (int x : {0, 8}) {
                EXPECT_EQ(at(5, 10, x, y), lit ? 0x55FF55u : 0u) << int(c.start) << "-" << int(c.end) << " row " << y;
            }
        }
    }
}

TEST_F(TextPictureTest, GenerationMovesWithTheScreen) {
    const uint64_t before = display_generation(machine);
    machine.screen.set_cell(0, 0, Cell{'x', 7});
    // Only growth is required, not a step of one, so callers may compare generations but not count
    // changes with them.
    EXPECT_GT(display_generation(machine), before);
}

TEST(PictureFile, ImageMagickReadsBackEveryPixel) {
    // The most and one more colour of each palette depth (1, 2, 4 and 8
    // bits, in rows that end inside a byte), and more than a palette holds.
    struct Case {
        int width, height, colours;
        uint8_t colour_type;  // in the file's header: 3 a palette, 2 RGB
    };
    for (const Case c : {Case{13, 2, 2, 3}, Case{7, 3, 3, 3}, Case{5, 3, 4, 3}, Case{5, 3, 5, 3}, Case{5, 4, 16, 3},
                         Case{9, 2, 17, 3}, Case{16, 16, 256, 3}, Case{17, 16, 257, 2}}) {
        DisplayPicture p;
        p.width = c.width;
        p.height = c.height;
        for (int i = 0; i < c.width * c.height; ++i) {
            // The multiplier is odd, so its multiples stay distinct after the cut to 24 bits. Each
            // picture has at least as many pixels as colours, so it holds exactly c.colours
            // different values.
            p.pixels.push_back(static_cast<uint32_t>((i % c.colours) * 0x110F07 + 0x010203) & 0xFFFFFF);
        }
        const std::string path = test::make_temp_dir() + "/p.png", what = std::to_string(c.colours) + " colours";
        std::string problem;
        ASSERT_TRUE(write_picture_png(p, path, problem)) << problem;
        // In a PNG the colour type is byte 25: 8 bytes of signature, 8 of chunk length and name, 4
        // each of width and height, and 1 of bit depth come before it.
        EXPECT_EQ(static_cast<uint8_t>(test::read_file(path).at(25)), c.colour_type) << what;
        const auto r = test::run_process("convert " + test::shell_quote(path) + " -depth 8 rgb:-");
        ASSERT_EQ(r.exit_status, 0) << r.err;
        ASSERT_EQ(r.out.size(), p.pixels.size() * 3) << what;
        for (size_t i = 0; i < p.pixels.size(); ++i) {
            // The output is raw RGB, three bytes a pixel. The casts to uint8_t come first because
            // a signed char of 0x80 or more would otherwise spread its sign over the higher
            // colours.
            const uint32_t got = uint32_t(uint8_t(r.out[i * 3])) << 16 | uint32_t(uint8_t(r.out[i * 3 + 1])) << 8 |
                                 uint8_t(r.out[i * 3 + 2]);
            ASSERT_EQ(got, p.pixels[i]) << what << " pixel " << i;
        }
    }
    // One pixel is a valid picture, so the missing folder is what makes this write fail.
    DisplayPicture one{1, 1, {0x123456}};
    std::string problem;
    EXPECT_FALSE(write_picture_png(one, test::make_temp_dir() + "/no/such/folder/p.png", problem));
    EXPECT_NE(problem.find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace vex::platform

namespace vex::test {
namespace {

TEST(DumpScreenPng, AtExitThePictureOfTheTextScreen) {
    const std::string dir = make_temp_dir();
    const std::string exe = dir + "/DEMO.EXE", png = dir + "/screen.png";
    // The demo is assembled first because the run below needs the finished program; each step must
    // exit with 0 before the next uses its output.
    auto r = run_process(std::string(VEX_VEXASM) + " " + shell_quote(std::string(VEX_SOURCE_DIR) + "/examples/demo.vas") +
                         " -o " + shell_quote(exe));
    ASSERT_EQ(r.exit_status, 0) << r.err;
    r = run_process(std::string(VEX_RUNVEX) + " --mirror=off --keys='Ada{Enter}7{Enter}' --dump-screen-png=" +
                    shell_quote(png) + " " + shell_quote(exe));
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // The title row is white on blue; below it the screen is black.
    r = run_process("convert " + shell_quote(png) + " -format '%w %h %[hex:u.p{0,0}] %[hex:u.p{700,100}]' info:");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // Pixel (700, 100) lies in text row 6, column 77, well below the title. The format string ends
    // without a newline, so the whole output can be compared.
    EXPECT_EQ(r.out, "720 400 0000AA 000000");
}

}  // namespace
}  // namespace vex::test
