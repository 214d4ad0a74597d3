// Where the display's picture goes in the window, and back: the scaling,
// aspect and letterboxing of the window front end, without SDL.
#pragma once
#include "host/window/window_options.h"

namespace vex::host {

struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
};
struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// The picture's size on the monitor at scale 1: with 4:3 its height is three
// quarters of its width (720x400 text shows as 720x540, 320x200 as 320x240);
// square keeps the picture's own size.
Size shown_size(Size picture, Aspect aspect);

// The rectangle of `output` (the window's pixels) the picture fills, centred
// with black bars around it. By default the largest whole multiple of the
// shown size that fits; with `fit` the largest size of the right shape. A
// window smaller than the shown size gets the picture shrunk to fit.
Rect picture_placement(Size picture, Size output, Aspect aspect, bool fit);

// The window's size when it opens: `scale` times the shown size, or with
// scale 0 the largest multiple that fits in `desktop` (at least 1).
Size initial_window_size(Size picture, Aspect aspect, int scale, Size desktop);

// The picture pixel under a point of the output, clamped into the picture.
Point picture_point(Point output_point, Rect placement, Size picture);

// The mouse driver's position for a picture pixel: text mode (720x400)
// counts a cell as 8 by 8 units on its 640x200 grid, graphics modes count
// pixels.
Point mouse_units(Point picture_pixel, Size picture);

}  // namespace vex::host
