// Scaling, aspect and letterboxing of the window, and window points back to
// picture pixels and mouse units.
#include <gtest/gtest.h>

#include "host/window/window_geometry.h"

namespace vex::host {
namespace {

constexpr Size kText{720, 400};

TEST(WindowGeometry, ShownSizeKeepsAFourThreeMonitor) {
    struct Case {
        Size picture;
        Aspect aspect;
        Size shown;
    } cases[] = {
        {kText, Aspect::FourThree, {720, 540}},      {{640, 200}, Aspect::FourThree, {640, 480}},
        {{320, 200}, Aspect::FourThree, {320, 240}}, {{640, 350}, Aspect::FourThree, {640, 480}},
        {{640, 480}, Aspect::FourThree, {640, 480}}, {kText, Aspect::Square, kText},
        {{320, 200}, Aspect::Square, {320, 200}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown_size(c.picture, c.aspect), c.shown) << c.picture.width << "x" << c.picture.height;
    }
}

TEST(WindowGeometry, PlacementScalesInWholeStepsWithBarsOrFits) {
    struct Case {
        Size picture, output;
        Aspect aspect;
        bool fit;
        Rect placed;
    } cases[] = {
        // Exactly 1x and 2x.
        {kText, {720, 540}, Aspect::FourThree, false, {0, 0, 720, 540}},
        {kText, {1440, 800}, Aspect::Square, false, {0, 0, 1440, 800}},
        // Room for 2x but not 3x: 2x, centred with bars on all sides.
        {kText, {1600, 1200}, Aspect::FourThree, false, {80, 60, 1440, 1080}},
        // Wider than tall: bars left and right only.
        {kText, {1920, 1080}, Aspect::FourThree, true, {240, 0, 1440, 1080}},
        {kText, {1920, 1080}, Aspect::FourThree, false, {240, 0, 1440, 1080}},
        {kText, {2000, 1100}, Aspect::FourThree, false, {280, 10, 1440, 1080}},
        {kText, {2000, 1100}, Aspect::FourThree, true, {267, 0, 1466, 1100}},
        // Taller than wide: bars above and below.
        {{320, 200}, {640, 1000}, Aspect::FourThree, true, {0, 260, 640, 480}},
        // Smaller than 1x: shrunk to fit even without fit.
        {kText, {360, 600}, Aspect::FourThree, false, {0, 165, 360, 270}},
        // Nothing to place into.
        {kText, {0, 0}, Aspect::FourThree, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picture_placement(c.picture, c.output, c.aspect, c.fit), c.placed)
            << c.output.width << "x" << c.output.height << (c.fit ? " fit" : "");
    }
}

TEST(WindowGeometry, InitialSizeFromScaleOrDesktop) {
    EXPECT_EQ(initial_window_size(kText, Aspect::FourThree, 2, {800, 600}), (Size{1440, 1080}));
    EXPECT_EQ(initial_window_size(kText, Aspect::Square, 1, {}), kText);
    // The largest multiple inside nine tenths of the desktop.
    EXPECT_EQ(initial_window_size(kText, Aspect::FourThree, 0, {1920, 1080}), (Size{720, 540}));
    EXPECT_EQ(initial_window_size(kText, Aspect::FourThree, 0, {2560, 1440}), (Size{1440, 1080}));
    // A desktop smaller than the screen, or none known: 1x.
    EXPECT_EQ(initial_window_size(kText, Aspect::FourThree, 0, {640, 480}), (Size{720, 540}));
    EXPECT_EQ(initial_window_size(kText, Aspect::FourThree, 0, {}), (Size{720, 540}));
}

TEST(WindowGeometry, WindowPointsToPicturePixelsAndMouseUnits) {
    const Rect placed = picture_placement(kText, {1600, 1200}, Aspect::FourThree, false);  // 2x at 80,60
    // Cell (row 4, column 9) spans pixels 81..89 by 64..79; at 2x and 4:3 a
    // picture row is 2.7 output rows, so row 72 starts at 60 + 194.4.
    const Point centre = picture_point({80 + 85 * 2, 60 + 195}, placed, kText);
    EXPECT_EQ(centre, (Point{85, 72}));
    EXPECT_EQ(mouse_units(centre, kText), (Point{75, 36}));  // cell 9, 4 in units of 8
    // The bars clamp to the nearest edge of the picture.
    EXPECT_EQ(picture_point({0, 0}, placed, kText), (Point{0, 0}));
    EXPECT_EQ(picture_point({1599, 1199}, placed, kText), (Point{719, 399}));
    EXPECT_EQ(mouse_units({719, 399}, kText), (Point{639, 199}));
    // Graphics modes count pixels.
    const Size cga{320, 200};
    const Rect cga_placed = picture_placement(cga, {640, 480}, Aspect::FourThree, false);
    EXPECT_EQ(mouse_units(picture_point({639, 479}, cga_placed, cga), cga), (Point{319, 199}));
    EXPECT_EQ(mouse_units(picture_point({2, 3}, cga_placed, cga), cga), (Point{1, 1}));
}

}  // namespace
}  // namespace vex::host
