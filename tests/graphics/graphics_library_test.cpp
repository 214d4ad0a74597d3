// The graphics library, compared as pictures: the framebuffer against the
// pixels each primitive should set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/fonts/rom_fonts.h"
#include "platform/graphics/graphics_library.h"
#include "platform/video/text_screen.h"

namespace vex::platform::graphics {
namespace {

// A region of the screen as text: '.' for colour 0, else the colour's hex digit.
std::string art(const GraphicsLibrary& g, int x0, int y0, int w, int h) {
    // Each row ends in a newline, the last one too, to match what lines() builds. Colours must be
    // 0 to 15, as they index the digit string.
    std::string out;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const int c = g.get_pixel(x, y);
            out += c ? "0123456789ABCDEF"[c] : '.';
        }
        out += '\n';
    }
    return out;
}

std::string lines(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* r : rows) out += std::string(r) + "\n";
    return out;
}

// Pixels come out row by row, each as (x, y), and any colour but 0 counts. Tests that want the
// pixels of one shape alone start from a fresh init(), which clears the screen.
std::vector<std::pair<int, int>> lit(const GraphicsLibrary& g) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x)
            if (g.get_pixel(x, y)) out.emplace_back(x, y);
    return out;
}

// Each test gets its own library in the 640 by 480 mode, with a blank screen and drawing colour
// 15. Several tests call init() again midway to get back to that state.
struct Vga : ::testing::Test {
    GraphicsLibrary g{Adapter::Vga};
    void SetUp() override { ASSERT_TRUE(g.init(kDriverVga, kVgaHi)); }
};

TEST(Detection, AdaptersAndTheirModes) {
    // driver and mode are what detect() should report; runs and refuses list {driver, mode} pairs
    // that init() should accept or reject on that adapter.
    struct Case {
        Adapter adapter;
        int driver, mode;
        std::vector<std::pair<int, int>> runs, refuses;
    } cases[] = {
        {Adapter::Vga, kDriverVga, kVgaHi, {{1, 4}, {3, 1}, {9, 0}, {9, 1}, {9, 2}}, {{9, 3}, {1, 0}, {5, 0}}},
        {Adapter::Ega, kDriverEga, kEgaHi, {{1, 4}, {3, 0}, {3, 1}}, {{9, 2}, {9, 0}, {3, 2}}},
        {Adapter::Cga, kDriverCga, kCgaHi, {{1, 4}}, {{3, 0}, {9, 2}}},
        {Adapter::None, kDriverNone, 0, {}, {{1, 4}, {3, 1}, {9, 2}}},
    };
    for (const Case& c : cases) {
        GraphicsLibrary g{c.adapter};
        int d = 0, m = 0;
        g.detect(d, m);
        EXPECT_EQ(d, c.driver);
        EXPECT_EQ(m, c.mode);
        // One library goes through all the accepted modes in turn, so this also covers changing
        // from one mode to another without a new object.
        for (auto [dr, mo] : c.runs) EXPECT_TRUE(g.init(dr, mo)) << dr << "/" << mo;
        for (auto [dr, mo] : c.refuses) {
            // A fresh library is needed for each refusal: g may already be in a mode from the loop
            // above, and then active() would say nothing about the failed call.
            GraphicsLibrary fresh{c.adapter};
            EXPECT_FALSE(fresh.init(dr, mo)) << dr << "/" << mo;
            EXPECT_FALSE(fresh.active());
        }
    }
    GraphicsLibrary g;
    const struct {
        int driver, mode, w, h, colours;
    } sizes[] = {{1, 4, 640, 200, 1}, {3, 0, 640, 200, 15}, {3, 1, 640, 350, 15}, {9, 1, 640, 350, 15}, {9, 2, 640, 480, 15}};
    for (auto s : sizes) {
        ASSERT_TRUE(g.init(s.driver, s.mode));
        // max_x() and max_y() are the last valid coordinates, one less than the size.
        EXPECT_EQ(g.max_x(), s.w - 1);
        EXPECT_EQ(g.max_y(), s.h - 1);
        EXPECT_EQ(g.max_colour(), s.colours);
        EXPECT_EQ(g.color(), s.colours);  // the drawing colour starts at the highest
    }
}

TEST_F(Vga, ColourRegistersShowTheExpectedRgb) {
    EXPECT_EQ(g.shown_rgb(0), 0x000000u);
    // Colour 6 goes through the palette to value 20, not to 6, which is why it shows brown rather
    // than the dark yellow seen after set_palette(6, 6).
    EXPECT_EQ(g.shown_rgb(6), 0xAA5500u);  // default palette: brown
    EXPECT_EQ(g.shown_rgb(15), 0xFFFFFFu);
    g.set_palette(6, 6);  // colour 6 now uses colour register 6
    EXPECT_EQ(g.shown_rgb(6), 0xAAAA00u);
    // Register parts have six bits: 63 becomes 255 and 32 becomes round(32 * 255 / 63) = 130 =
    // 0x82. The colour changes because the palette entry already points at register 6.
    g.set_rgb_palette(6, 63, 32, 0);
    EXPECT_EQ(g.shown_rgb(6), 0xFF8200u);
    // 62 is 111110 in binary: red and green have both their bits, blue only its weak one, which
    // gives 0xFF, 0xFF and 0x55.
    g.set_palette(3, 62);
    EXPECT_EQ(g.shown_rgb(3), 0xFFFF55u);
    // The background colour is set by changing what colour 0 shows.
    g.set_bk_color(1);
    EXPECT_EQ(g.shown_rgb(0), 0x0000AAu);
    ASSERT_TRUE(g.init(kDriverVga, kVgaHi));  // a mode set restores both palettes
    EXPECT_EQ(g.shown_rgb(6), 0xAA5500u);
    EXPECT_EQ(g.shown_rgb(0), 0x000000u);

    GraphicsLibrary ega{Adapter::Ega};
    ASSERT_TRUE(ega.init(kDriverEga, kEgaHi));
    ega.set_rgb_palette(6, 63, 63, 63);  // an EGA has no colour registers
    EXPECT_EQ(ega.shown_rgb(6), 0xAA5500u);
    // On the EGA the palette value itself makes the colour, so a value with all six bits set shows
    // white with no register involved.
    ega.set_palette(6, 0x3F);
    EXPECT_EQ(ega.shown_rgb(6), 0xFFFFFFu);

    GraphicsLibrary cga{Adapter::Cga};
    ASSERT_TRUE(cga.init(kDriverCga, kCgaHi));
    cga.put_pixel(0, 0, 15);  // two colours: the number keeps its low bit
    EXPECT_EQ(cga.get_pixel(0, 0), 1);
    EXPECT_EQ(cga.shown_rgb(1), 0xFFFFFFu);
}

TEST_F(Vga, LineShapeInOneOctant) {
    g.set_color(4);
    // The line is 7 across and 2 down, so it has one pixel in each of 8 columns, shared 2, 4 and 2
    // over the three rows.
    g.line(1, 1, 8, 3);
    EXPECT_EQ(art(g, 0, 0, 10, 5), lines({
                                          "..........",
                                          ".44.......",
                                          "...4444...",
                                          ".......44.",
                                          "..........",
                                      }));
}

TEST_F(Vga, LinesInEveryOctantAreUnbrokenFromEndToEnd) {
    const int cx = 100, cy = 100;
    const std::pair<int, int> ends[] = {{17, 5}, {5, 17}, {-5, 17}, {-17, 5}, {-17, -5}, {-5, -17}, {5, -17}, {17, -5}, {0, 9}, {9, 0}, {7, 7}, {-7, 7}};
    for (auto [dx, dy] : ends) {
        // init() clears the previous line, which the pixel count below relies on, and brings back
        // colour 15.
        ASSERT_TRUE(g.init(kDriverVga, kVgaHi));
        g.line(cx, cy, cx + dx, cy + dy);
        const auto px = lit(g);
        // A line steps once along its longer axis for each pixel, so (17, 5) gives 18 pixels. More
        // would mean doubled steps, fewer would mean gaps.
        EXPECT_EQ(px.size(), static_cast<size_t>(std::max(std::abs(dx), std::abs(dy)) + 1)) << dx << "," << dy;
        EXPECT_EQ(g.get_pixel(cx, cy), 15);
        EXPECT_EQ(g.get_pixel(cx + dx, cy + dy), 15);
        // Every pixel lies within half a pixel of the ideal line.
        for (auto [x, y] : px) {
            // The cross product of the line's direction and the pixel's offset from the start,
            // divided by the line's length, is the pixel's perpendicular distance from the line.
            const double dist = std::abs(static_cast<double>(dy) * (x - cx) - static_cast<double>(dx) * (y - cy)) /
                                std::hypot(dx, dy);
            EXPECT_LE(dist, 0.71) << dx << "," << dy << " at " << x << "," << y;
        }
    }
}

TEST_F(Vga, EverythingClipsAtEveryEdge) {
    g.set_color(2);
    g.line(-100000, 5, 100000, 5);
    for (int x : {0, 320, 639}) EXPECT_EQ(g.get_pixel(x, 5), 2);
    g.line(-20, -20, 700, 700);  // through the corner, off both far edges
    EXPECT_EQ(g.get_pixel(0, 0), 2);
    EXPECT_EQ(g.get_pixel(479, 479), 2);
    g.line(700, 10, 700, 400);  // wholly outside
    // bar() paints with the fill style, not the drawing colour, so its pixels are 15, the default
    // fill, although set_color(2) is in force.
    g.bar(630, 470, 2000, 2000);
    EXPECT_EQ(g.get_pixel(639, 479), 15);
    EXPECT_EQ(g.get_pixel(629, 479), 2 * 0);
    g.bar(-5000, -5000, 2, 2);
    EXPECT_EQ(g.get_pixel(0, 0), 15);
    // No pixel is checked after these ellipses and fills. They only have to return, with huge
    // radii, centres at the 16-bit limits and starting points off the screen.
    g.ellipse(0, 0, 0, 360, 30000, 30000);
    g.ellipse(-32768, 32767, 0, 360, 32767, 1);
    g.flood_fill(-1, 3, 15);
    g.flood_fill(640, 3, 15);
    g.put_pixel(-1, 0, 3);
    g.put_pixel(640, 479, 3);
    g.put_pixel(0, 480, 3);
    // Reading outside the screen gives 0, so art() and other callers may look past an edge.
    EXPECT_EQ(g.get_pixel(-1, 0), 0);
    EXPECT_EQ(g.get_pixel(640, 0), 0);
    g.set_text_style(1, kHorizontalDir, 10);
    g.out_text_xy(630, 470, "Wide text off the corner");
    g.out_text_xy(-30000, -30000, "far away");
    // Both corners belong to the block, so this one is 10 by 10 pixels. It is then pasted across
    // two corners and wholly off the screen, and each paste must still report success.
    std::vector<uint8_t> block(g.image_size(0, 0, 9, 9));
    ASSERT_GT(g.get_image(0, 0, 9, 9, block.data(), block.size()), 0u);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-5, -5}, {635, 475}, {-32768, 0}, {0, 32767}})
        EXPECT_TRUE(g.put_image(x, y, block.data(), block.size(), kCopyPut));
}

// The pixels of a line drawn one at a time, each clipped by itself: the
// Bresenham steps of the whole line (both end points drawn), coordinates
// first pulled in to 65536 as the library does.
void reference_line(std::vector<uint8_t>& frame, int width, int height, int x1, int y1, int x2, int y2,
                    uint8_t colour) {
    const auto pull = [](int v) { return std::clamp(v, -65536, 65536); };
    // The pull-in has to come before the differences are taken: moving an end point changes the
    // slope, and so which pixels light. It also keeps dx, dy and twice the error well inside an
    // int.
    x1 = pull(x1), y1 = pull(y1), x2 = pull(x2), y2 = pull(y2);
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    // dy is kept negative so that one error term, dx + dy, serves both axes.
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy, x = x1, y = y1;
    for (;;) {
        if (x >= 0 && x < width && y >= 0 && y < height) frame[static_cast<size_t>(y) * width + x] = colour;
        // The test for the end comes after the pixel is set, so the last point is drawn and a line
        // of no length still gives one pixel.
        if (x == x2 && y == y2) break;
        // e2 is taken once, before either step, so both tests see the same error and a diagonal
        // move can happen in one round. From (1, 1) to (8, 3), dx = 7, dy = -2 and err starts at
        // 5: e2 = 10 moves x only, then e2 = 6 moves both, to (3, 2).
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
}

TEST(Lines, ClippedOnceLightTheSamePixelsAsEachPixelClipped) {
    struct Mode {
        Adapter adapter;
        int driver, mode;
    };
    // The fixed seed makes the random lines repeat from run to run, so a reported failure can be
    // reproduced.
    std::mt19937 random(19);
    const auto any = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (const Mode m : {Mode{Adapter::Vga, kDriverVga, kVgaHi}, Mode{Adapter::Ega, kDriverEga, kEgaHi},
                         Mode{Adapter::Cga, kDriverCga, kCgaHi}}) {
        GraphicsLibrary g{m.adapter};
        ASSERT_TRUE(g.init(m.driver, m.mode));
        const int w = g.width(), h = g.height();
        // This frame is never cleared within a mode, and neither is the library's screen. Both
        // gather all the lines so far, and comparing after each line pins a difference on the line
        // just drawn.
        std::vector<uint8_t> expected(static_cast<size_t>(w) * h, 0);
        // End points on the screen, just off it (lines across an edge or a
        // corner), far off (past the pull-in too), and on one row or column.
        const auto end = [&](int kind, int& x, int& y) {
            switch (kind) {
            case 0: x = any(0, w - 1), y = any(0, h - 1); break;
            case 1: x = any(-60, w + 60), y = any(-60, h + 60); break;
            case 2: x = any(-70000, 70000), y = any(-70000, 70000); break;
            // The last kind lands within 3 pixels of a screen corner, on either side of the edges:
            // x falls in -3 to 3 or in w - 4 to w + 2.
            default: x = any(-3, 3) + (any(0, 1) ? 0 : w - 1), y = any(-3, 3) + (any(0, 1) ? 0 : h - 1); break;
            }
        };
        for (int i = 0; i < 4000; ++i) {
            int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            end(any(0, 3), x1, y1);
            end(any(0, 3), x2, y2);
            // One line in ten is made vertical and one in ten horizontal, as random end points
            // would seldom give either.
            if (i % 10 == 0) x2 = x1;
            if (i % 10 == 1) y2 = y1;
            // i % 15 + 1 runs from 1 to 15. With two colours the mask keeps the low bit, so even
            // numbers become 0 and those lines erase earlier ones in both frames.
            const auto colour = static_cast<uint8_t>((i % 15 + 1) & g.max_colour());
            g.set_color(colour);
            g.line(x1, y1, x2, y2);
            reference_line(expected, w, h, x1, y1, x2, y2, colour);
            const uint8_t* shown = g.pixels();
            if (std::memcmp(shown, expected.data(), expected.size()) == 0) continue;
            // The first differing byte gives the place: the frame has one byte a pixel, so the
            // offset modulo w is x and the offset divided by w is y.
            const auto differ = std::mismatch(expected.begin(), expected.end(), shown).first;
            const auto at = differ - expected.begin();
            FAIL() << w << "x" << h << " line " << x1 << "," << y1 << " to " << x2 << "," << y2 << " differs at "
                   << at % w << "," << at / w << ": " << int{shown[at]} << " for " << int{*differ};
        }
    }
}

TEST_F(Vga, RectangleAndBar) {
    g.set_color(1);
    g.rectangle(5, 1, 1, 4);  // corners in any order
    // The rectangle takes the drawing colour and the bar the fill colour. The bar includes both
    // its corners, so 7 to 8 by 1 to 3 is 2 by 3 pixels.
    g.set_fill_style(kSolidFill, 3);
    g.bar(7, 1, 8, 3);
    EXPECT_EQ(art(g, 0, 0, 10, 6), lines({
                                          "..........",
                                          ".11111.33.",
                                          ".1...1.33.",
                                          ".1...1.33.",
                                          ".11111....",
                                          "..........",
                                      }));
    const uint8_t checks[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    g.set_fill_pattern(checks, 5);
    // Row 0 uses 0xAA, whose top bit is the leftmost pixel, so the even columns light; row 1 uses
    // 0x55 and lights the odd ones. Pixel (2, 1) belonged to the rectangle's top edge and must
    // turn to 0: the pattern overwrites, it does not only add.
    g.bar(0, 0, 3, 1);  // zero bits of the pattern are the background
    EXPECT_EQ(art(g, 0, 0, 4, 2), lines({"5.5.", ".5.5"}));
}

TEST(Ellipse, RadiiAndSymmetry) {
    GraphicsLibrary g;
    ASSERT_TRUE(g.init(kDriverVga, kVgaMed));
    g.ellipse(320, 175, 0, 360, 100, 72);
    // The start values lie outside any real coordinate, so the first lit pixel replaces all four.
    int min_x = 9999, max_x = -1, min_y = 9999, max_y = -1;
    for (auto [x, y] : lit(g)) {
        min_x = std::min(min_x, x), max_x = std::max(max_x, x), min_y = std::min(min_y, y), max_y = std::max(max_y, y);
        // The centre is (320, 175), so the mirror images of x and y are 640 - x and 350 - y.
        EXPECT_EQ(g.get_pixel(640 - x, y), 15) << "mirror in x of " << x << "," << y;
        EXPECT_EQ(g.get_pixel(x, 350 - y), 15) << "mirror in y of " << x << "," << y;
        // The ellipse equation gives exactly 1 on the ideal curve. Being half a pixel off at the
        // shorter radius changes it by about 2 * 0.5 / 72 = 0.014, so 0.03 leaves room for
        // rounding only.
        const double r = std::pow((x - 320) / 100.0, 2) + std::pow((y - 175) / 72.0, 2);
        EXPECT_NEAR(r, 1.0, 0.03) << x << "," << y;
    }
    EXPECT_EQ(min_x, 220);
    EXPECT_EQ(max_x, 420);
    EXPECT_EQ(min_y, 103);
    EXPECT_EQ(max_y, 247);
    // The outline is closed: a fill inside stays inside.
    g.set_fill_style(kSolidFill, 2);
    g.flood_fill(320, 175, 15);
    EXPECT_EQ(g.get_pixel(320, 175), 2);
    EXPECT_EQ(g.get_pixel(0, 0), 0);
    // Row 100 is just above the topmost outline row, 103, so a leak through the top would show
    // here.
    EXPECT_EQ(g.get_pixel(320, 100), 0);
}

TEST_F(Vga, ArcsAndTheirEndPoints) {
    // 45 to 135 degrees: the top quarter, y above the centre, |dx| <= |dy|.
    g.ellipse(200, 200, 45, 135, 50, 50);
    const auto px = lit(g);
    ASSERT_FALSE(px.empty());
    for (auto [x, y] : px) {
        EXPECT_LT(y, 200);
        // The extra 1 allows for rounding at the two ends, where |dx| and |dy| are equal.
        EXPECT_LE(std::abs(x - 200), 200 - y + 1) << x << "," << y;
    }
    // The library remembers the centre and both ends of the last arc. Angles run counterclockwise
    // and y grows downwards, so the start at 45 degrees is to the right and the end at 135 to the
    // left, both above the centre.
    const ArcCoords a = g.arc_coords();
    EXPECT_EQ(a.x, 200);
    EXPECT_EQ(a.y, 200);
    EXPECT_EQ(a.xstart, 235);  // 50 cos 45 = 35.36
    EXPECT_EQ(a.ystart, 165);
    EXPECT_EQ(a.xend, 165);
    EXPECT_EQ(a.yend, 165);
    EXPECT_EQ(g.get_pixel(a.xstart, a.ystart), 15);
    EXPECT_EQ(g.get_pixel(a.xend, a.yend), 15);
    EXPECT_EQ(g.get_pixel(200, 150), 15);  // the top of the circle

    // An arc through 0 degrees: 315 to 45 is the right quarter.
    ASSERT_TRUE(g.init(kDriverVga, kVgaHi));
    // The end is given as 405, which is 45 plus a full turn, so that it stays above the start. The
    // leftmost pixels are the two ends, at about x = 235.
    g.ellipse(200, 200, 315, 405, 50, 50);
    for (auto [x, y] : lit(g)) EXPECT_GT(x, 230);
    EXPECT_EQ(g.get_pixel(250, 200), 15);
}

TEST_F(Vga, FillsOfNestedAndOpenShapes) {
    g.set_color(15);
    g.rectangle(10, 10, 60, 60);
    g.rectangle(20, 20, 50, 50);
    g.set_fill_style(kSolidFill, 4);
    // The third argument is the border colour: the fill spreads over everything else until it
    // meets colour 15.
    g.flood_fill(15, 15, 15);  // the ring between them
    EXPECT_EQ(g.get_pixel(15, 15), 4);
    EXPECT_EQ(g.get_pixel(55, 55), 4);
    EXPECT_EQ(g.get_pixel(35, 35), 0);  // the inner box stays empty
    EXPECT_EQ(g.get_pixel(5, 5), 0);
    EXPECT_EQ(g.get_pixel(10, 10), 15);

    // A border of another colour does not stop it (it is painted over); a gap lets it out.
    g.set_color(9);
    g.rectangle(100, 100, 120, 120);
    g.set_color(15);
    g.rectangle(200, 100, 220, 120);
    // Clearing one pixel of the right side opens the box, so the fill started inside it runs out
    // over the rest of the screen.
    g.put_pixel(220, 110, 0);
    g.set_fill_style(kSolidFill, 2);
    g.flood_fill(210, 110, 15);
    EXPECT_EQ(g.get_pixel(0, 479), 2);
    EXPECT_EQ(g.get_pixel(110, 110), 2);  // through the colour-9 box's inside too
    EXPECT_EQ(g.get_pixel(100, 100), 2);
    EXPECT_EQ(g.get_pixel(35, 35), 0);  // closed boxes keep their insides

    // Starting on the border fills nothing.
    g.set_fill_style(kSolidFill, 3);
    // The pixel at (10, 10) already has the border colour. Both it and the ring filled earlier
    // must keep their colours.
    g.flood_fill(10, 10, 15);
    EXPECT_EQ(g.get_pixel(10, 10), 15);
    EXPECT_EQ(g.get_pixel(15, 15), 4);
}

TEST_F(Vga, MazeFillOfTheWholeScreenNeedsNoDeepStack) {
    // A serpentine: walls every 2 pixels, open alternately at the top and the bottom.
    g.set_color(1);
    // Walls stand on the odd columns from 1 to 639, each one pixel short of the full height. With
    // the gaps at alternate ends, the even columns join into a single path that visits every
    // corridor, the longest route a fill could be given here.
    for (int x = 1; x < 640; x += 2) {
        if ((x / 2) % 2) g.line(x, 1, x, 479);
        else g.line(x, 0, x, 478);
    }
    size_t walls = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) walls += g.get_pixel(x, y) == 1;
    g.set_fill_style(kSolidFill, 7);
    g.flood_fill(0, 240, 1);
    size_t filled = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) filled += g.get_pixel(x, y) == 7;
    // Each pixel must be either wall or fill. The 320 walls of 479 pixels make 153280, which
    // leaves 153920 to be filled, the gaps included.
    EXPECT_EQ(filled + walls, 640u * 480u);
    // The same with the fill colour equal to the inside: still ends.
    g.set_fill_style(kSolidFill, 7);
    // The inside already has colour 7, so colour alone cannot tell a visited pixel from an
    // unvisited one. The call only has to return.
    g.flood_fill(0, 240, 1);
}

TEST_F(Vga, PasteOperations) {
    // The block: colours 1, 2 / 4, 15 (2x2).
    g.put_pixel(0, 0, 1), g.put_pixel(1, 0, 2), g.put_pixel(0, 1, 4), g.put_pixel(1, 1, 15);
    // The corners are given in reverse, and the size is still that of a 2 by 2 block. Its four
    // pixels of 4 bits take 2 bytes after the header.
    std::vector<uint8_t> block(g.image_size(1, 1, 0, 0));
    ASSERT_EQ(block.size(), kImageHeaderSize + 2);
    ASSERT_EQ(g.get_image(0, 0, 1, 1, block.data(), block.size()), block.size());
    EXPECT_EQ(g.get_image(0, 0, 1, 1, block.data(), block.size() - 1), 0u);  // no room: nothing
    // expect lists the block's pixels left to right, then top to bottom. kNotPut ignores the
    // background and stores the complement in four bits, so 1 becomes 14 and 15 becomes 0.
    const struct {
        int op;
        int expect[4];  // onto a background of colour 6 everywhere
    } cases[] = {
        {kCopyPut, {1, 2, 4, 15}},
        {kXorPut, {1 ^ 6, 2 ^ 6, 4 ^ 6, 15 ^ 6}},
        {kOrPut, {1 | 6, 2 | 6, 4 | 6, 15}},
        {kAndPut, {1 & 6, 2 & 6, 4 & 6, 6}},
        {kNotPut, {14, 13, 11, 0}},
    };
    for (auto c : cases) {
        g.set_fill_style(kSolidFill, 6);
        // The background is painted again for each operation, as the last paste changed it. The
        // bar is larger than the block, so (103, 103) shows whether a paste reaches too far.
        g.bar(100, 100, 103, 103);
        ASSERT_TRUE(g.put_image(101, 101, block.data(), block.size(), c.op));
        EXPECT_EQ(g.get_pixel(101, 101), c.expect[0]) << c.op;
        EXPECT_EQ(g.get_pixel(102, 101), c.expect[1]) << c.op;
        EXPECT_EQ(g.get_pixel(101, 102), c.expect[2]) << c.op;
        EXPECT_EQ(g.get_pixel(102, 102), c.expect[3]) << c.op;
        EXPECT_EQ(g.get_pixel(103, 103), 6) << c.op;
    }
    // A header that claims more than the bytes given is refused.
    EXPECT_FALSE(g.put_image(0, 0, block.data(), block.size() - 1, kCopyPut));
    const uint8_t lying[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_FALSE(g.put_image(0, 0, lying, sizeof lying, kCopyPut));
}

TEST(Images, TwoColourBlocksPackEightPixelsAByte) {
    GraphicsLibrary g{Adapter::Cga};
    ASSERT_TRUE(g.init(kDriverCga, kCgaHi));
    g.line(0, 0, 8, 0);
    // Nine pixels need two bytes, since each row starts on a new byte, and there are two rows.
    EXPECT_EQ(g.image_size(0, 0, 8, 1), kImageHeaderSize + 2 * 2);
    std::vector<uint8_t> block(g.image_size(0, 0, 8, 1));
    ASSERT_EQ(g.get_image(0, 0, 8, 1, block.data(), block.size()), block.size());
    // The first byte after the 4-byte header holds pixels 0 to 7, all lit. The ninth pixel is the
    // top bit of the next byte, hence 0x80.
    EXPECT_EQ(block[4], 0xFF);
    EXPECT_EQ(block[5], 0x80);
    // Column 3 is not a multiple of 8, so the block's bits do not line up with the screen's byte
    // groups and the ninth pixel must still follow the eighth.
    ASSERT_TRUE(g.put_image(3, 10, block.data(), block.size(), kCopyPut));
    EXPECT_EQ(art(g, 2, 10, 11, 2), lines({".111111111.", "..........."}));
}

TEST_F(Vga, BitmapTextIsTheRomFont) {
    g.set_color(12);
    g.out_text_xy(40, 30, "Hi");
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            const uint8_t bits = fonts::kRom8x8[(x < 8 ? 'H' : 'i') * 8 + y];
            EXPECT_EQ(g.get_pixel(40 + x, 30 + y), (bits & (0x80 >> (x % 8))) ? 12 : 0) << x << "," << y;
        }
    }
    EXPECT_EQ(g.text_width("Hi"), 16);
    EXPECT_EQ(g.text_height("Hi"), 8);
    g.set_text_style(kDefaultFont, kHorizontalDir, 3);
    // Two characters, 8 pixels each, at size 3 make 48. That is also how far out_text() moves the
    // position below, from 100 to 148.
    EXPECT_EQ(g.text_width("Hi"), 48);
    g.move_to(100, 100);
    g.out_text("ab");
    EXPECT_EQ(g.get_x(), 148);  // left-justified text moves the position on
    // Centred text is placed around the current position, which therefore stays where it was.
    g.set_text_justify(kCentreText, kTopText);
    g.out_text("ab");
    EXPECT_EQ(g.get_x(), 148);
}

TEST_F(Vga, StrokedTextScalesWithTheUserSize) {
    g.set_text_style(2, kHorizontalDir, kUserCharSize);
    g.set_user_char_size(1, 1, 1, 1);
    // The sizes are measured at a scale of 1:1 first, so the ratios set next give exact results
    // without the test knowing the font's own measures.
    const int w1 = g.text_width("m"), h1 = g.text_height("A");
    ASSERT_GT(w1, 0);
    ASSERT_GT(h1, 0);
    g.set_user_char_size(8, w1, 16, h1);  // "m" 8 wide, "A" 16 high
    EXPECT_EQ(g.text_width("m"), 8);
    EXPECT_EQ(g.text_height("A"), 16);
    // Four letters are exactly four times one, so rounding in the scale does not build up along
    // the text.
    EXPECT_EQ(g.text_width("mmmm"), 32);
    g.set_text_justify(kLeftText, kTopText);
    g.out_text_xy(50, 50, "I");
    // The capital I is a vertical stroke from the top of the line down to the baseline.
    int top = 9999, bottom = -1;
    for (auto [x, y] : lit(g)) top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_EQ(top, 50);
    EXPECT_GE(bottom, 60);
    EXPECT_LE(bottom, 66);
    // Each stroked font draws something different for the same text.
    std::set<std::string> looks;
    for (int font = 1; font <= 10; ++font) {
        ASSERT_TRUE(g.init(kDriverVga, kVgaHi));
        g.set_text_style(font, kHorizontalDir, 4);
        g.out_text_xy(10, 10, "Ag");
        looks.insert(art(g, 0, 0, 80, 60));
    }
    EXPECT_EQ(looks.size(), 10u);
}

TEST(CellCanvas, TextScreenDrawsItsCellsInGraphics) {
    GraphicsLibrary g;
    ASSERT_TRUE(g.init(kDriverVga, kVgaMed));
    // The cell height has to match the rows given to set_canvas(): 25 rows of 14 pixels fill the
    // 350 lines. Row 1, column 2 then starts at pixel (16, 14).
    g.set_cell_height(14);
    TextScreen screen;
    screen.set_canvas(&g, 25);
    screen.set_cursor(1, 2);
    screen.write_char_attr('A', 0x0E);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(g.get_pixel(16 + x, 14 + y), (fonts::kRom8x14['A' * 14 + y] & (0x80 >> x)) ? 14 : 0);
    // Writing a character with its attribute leaves the cursor in place, so the block lands on the
    // same cell as the A. The low bits of 0x83 give colour 3.
    screen.write_char_attr(0xDB, 0x83);  // bit 7: exclusive-or with what is there
    const auto a_at = [](int x, int y) { return (fonts::kRom8x14['A' * 14 + y] & (0x80 >> x)) ? 14 : 0; };
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(g.get_pixel(16 + x, 14 + y), a_at(x, y) ^ 3);
    ASSERT_EQ(a_at(3, 6), 14);  // the fixture needs a lit pixel of the A here
    // Scrolling moves the pixels up a cell and fills with the colour given.
    screen.scroll_up(1, 0, 0, 0, 24, 79);
    // The pixel from (19, 20) has moved up 14 rows. It still holds 14 ^ 3, which shows that the
    // pixels themselves were moved: drawing the stored cell afresh would have lost the A.
    EXPECT_EQ(g.get_pixel(19, 6), 14 ^ 3);
    EXPECT_EQ(g.get_pixel(19, 14 + 5), 0);
    // The stored cells scroll along with the picture, so the text seen by cell() and the pixels
    // stay in step.
    EXPECT_EQ(screen.cell(0, 2).ch, 0xDB);
    // Mode 12 has 30 rows of 16 pixels.
    ASSERT_TRUE(g.init(kDriverVga, kVgaHi));
    g.set_cell_height(16);
    screen.set_canvas(&g, 30);
    // Row 29 exists only because the canvas was set again with 30 rows. Its last cell ends at
    // pixel (639, 479), the corner of the screen.
    screen.set_cursor(29, 79);
    EXPECT_EQ(screen.cursor_row(), 29);
    screen.write_char_attr(0xDB, 0x0F);
    EXPECT_EQ(g.get_pixel(639, 479), 15);
    // Taking the canvas away returns to 25 rows and moves the cursor to the top, as row 29 would
    // now lie outside the screen.
    screen.set_canvas(nullptr, 0);
    EXPECT_EQ(screen.rows(), 25);
    EXPECT_EQ(screen.cursor_row(), 0);
}

}  // namespace
}  // namespace vex::platform::graphics
