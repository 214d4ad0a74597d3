// The limit of the graphics workloads: the same figures drawn by a C++ loop
// straight into the graphics library, without the interpreter.
//
//   limit g1|g2|g3 PICTURE.png   draws, prints the seconds it took, writes the screen
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/graphics/graphics_library.h"
#include "platform/video/display_picture.h"
#include "platform/video/png_file.h"

using vex::platform::graphics::GraphicsLibrary;

namespace {

// All 64 bits set, so a fill with this pattern paints every pixel in the given colour.
constexpr uint8_t kSolid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Draws 100,000 lines. The remainders keep x in 0..639, y in 0..479 and the colour in 1..15, never
// 0: i = 1, j = 1 gives colour 3 from (10, 12) to (18, 36).
void g1(GraphicsLibrary& g) {
    for (int j = 1; j <= 100; ++j)
        for (int i = 1; i <= 1000; ++i) {
            g.set_color((i + j) % 15 + 1);
            g.line((i * 7 + j * 3) % 640, (i * 11 + j) % 480, (i * 13 + j * 5) % 640, (i * 29 + j * 7) % 480);
        }
}

void g2(GraphicsLibrary& g) {
    for (int j = 1; j <= 100; ++j)
        for (int i = 1; i <= 100; ++i) {
            // The centre lies in x 20..619 and y 20..459, so a radius of 15 never crosses the
            // screen edge and the outline stays closed for the fill.
            const int x = (i * 37 + j * 11) % 600 + 20, y = (i * 23 + j * 17) % 440 + 20, c = (i + j) % 15 + 1;
            g.set_color(c);
            g.ellipse(x, y, 0, 360, 15, 15);
            g.set_fill_pattern(kSolid, c);
            g.flood_fill(x, y, c);
        }
}

void g3(GraphicsLibrary& g) {
    for (int k = 1; k <= 1000; ++k) {
        // Colours alternate 2, 1, 2, ... so each pass finds the pixels in another colour than its
        // own. Nothing here draws in 15, the border colour, so the fill has no outline to stop at.
        g.set_fill_pattern(kSolid, k % 2 + 1);
        g.flood_fill(320, 240, 15);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: limit g1|g2|g3 PICTURE.png\n");
        return 2;
    }
    GraphicsLibrary g;
    g.init(vex::platform::graphics::kDriverVga, vex::platform::graphics::kVgaHi);
    for (int n = 0; n < 16; ++n) g.set_palette(n, n);  // as screen mode 12 sets them
    const std::string w = argv[1];
    const auto start = std::chrono::steady_clock::now();
    if (w == "g1") g1(g);
    else if (w == "g2") g2(g);
    else if (w == "g3") g3(g);
    else return 2;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Printed before the picture is built, so the time covers the drawing alone and is still
    // reported when writing the PNG fails.
    std::printf("%.6f\n", s);
    vex::platform::DisplayPicture p;
    p.width = g.width();
    p.height = g.height();
    for (int i = 0; i < p.width * p.height; ++i) p.pixels.push_back(g.shown_rgb(g.pixels()[i]));
    std::string problem;
    if (!vex::platform::write_picture_png(p, argv[2], problem)) {
        std::fprintf(stderr, "limit: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
