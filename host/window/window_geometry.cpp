/*
 * Pure integer arithmetic that sizes the window, places the picture in it and maps a pointer
 * position back to the mouse driver's units. Sizing and placement both start from the picture's
 * shape as shown on the monitor, while pointer mapping undoes a placement already computed.
 */
#include "host/window/window_geometry.h"

#include <algorithm>

namespace vex::host {
namespace {

// Matches the front end's own text picture size; mouse_units recognises text mode by this size
// alone.
constexpr Size kTextPicture{720, 400};
constexpr Size kTextUnits{640, 200};
// Room left on the desktop for panels and the window's frame.
constexpr int kDesktopMarginPercent = 90;

}  // namespace

Size shown_size(Size picture, Aspect aspect) {
    if (aspect == Aspect::Square || picture.width <= 0) return picture;
    // Height comes from the width alone, as 4:3 rounded to nearest: 720x400 shows as 720x540.
    return {picture.width, (picture.width * 3 + 2) / 4};
}

Rect picture_placement(Size picture, Size output, Aspect aspect, bool fit) {
    const Size shown = shown_size(picture, aspect);
    if (shown.width <= 0 || shown.height <= 0 || output.width <= 0 || output.height <= 0) return {};
    int w = 0, h = 0;
    // Zero when the output is smaller than the picture either way; the fractional branches then
    // shrink it even without fit.
    const int whole = std::min(output.width / shown.width, output.height / shown.height);
    if (!fit && whole >= 1) {
        w = shown.width * whole;
        h = shown.height * whole;
    } else if (static_cast<long long>(output.width) * shown.height <=
               static_cast<long long>(output.height) * shown.width) {
        // The width decides; the height follows the shape.
        w = output.width;
        h = static_cast<int>(static_cast<long long>(output.width) * shown.height / shown.width);
    } else {
        h = output.height;
        w = static_cast<int>(static_cast<long long>(output.height) * shown.width / shown.height);
    }
    // A very thin output can round a side down to 0.
    w = std::max(w, 1);
    h = std::max(h, 1);
    return {(output.width - w) / 2, (output.height - h) / 2, w, h};
}

Size initial_window_size(Size picture, Aspect aspect, int scale, Size desktop) {
    const Size shown = shown_size(picture, aspect);
    int n = scale;
    if (n <= 0) {
        n = 1;
        if (shown.width > 0 && shown.height > 0 && desktop.width > 0 && desktop.height > 0) {
            const int room_w = desktop.width * kDesktopMarginPercent / 100;
            const int room_h = desktop.height * kDesktopMarginPercent / 100;
            // With 2560x1440 usable, the room is 2304x1296, so 720x540 gets min(3, 2) = 2.
            n = std::max(1, std::min(room_w / shown.width, room_h / shown.height));
        }
    }
    return {shown.width * n, shown.height * n};
}

Point picture_point(Point at, Rect placement, Size picture) {
    if (placement.width <= 0 || placement.height <= 0 || picture.width <= 0 || picture.height <= 0) return {};
    const long long dx = at.x - placement.x, dy = at.y - placement.y;
    // Points on the borders clamp to the nearest edge pixel. With 720x400 placed at (240, 0) as
    // 1440x1080, (960, 540) gives (360, 200), which mouse_units turns into (320, 100).
    const long long px = dx < 0 ? 0 : dx * picture.width / placement.width;
    const long long py = dy < 0 ? 0 : dy * picture.height / placement.height;
    return {static_cast<int>(std::min<long long>(px, picture.width - 1)),
            static_cast<int>(std::min<long long>(py, picture.height - 1))};
}

Point mouse_units(Point pixel, Size picture) {
    if (picture == kTextPicture) {
        return {pixel.x * kTextUnits.width / kTextPicture.width, pixel.y * kTextUnits.height / kTextPicture.height};
    }
    return pixel;
}

}  // namespace vex::host
