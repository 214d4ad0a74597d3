// Lines, boxes, ellipses and arcs, and the flood fill.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/graphics/graphics_library.h"

namespace vex::platform::graphics {
namespace {

// Coordinates beyond this are pulled in before drawing: every figure then
// takes a bounded number of steps, and the arithmetic cannot overflow.
constexpr int kCoordinateLimit = 1 << 16;

int limit(int v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }

constexpr double kPi = 3.14159265358979323846;

}  // namespace

void GraphicsLibrary::line(int x1, int y1, int x2, int y2) {
    if (!active_) return;
    x1 = limit(x1), y1 = limit(y1), x2 = limit(x2), y2 = limit(y2);
    ++generation_;
    // Wholly to one side of the screen: nothing to draw.
    if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= width_ && x2 >= width_) ||
        (y1 >= height_ && y2 >= height_))
        return;
    const auto colour = static_cast<uint8_t>(colour_);
    if (y1 == y2 && on_screen(0, y1)) {
        const int l = std::max(0, std::min(x1, x2)), r = std::min(width_ - 1, std::max(x1, x2));
        std::memset(frame_.data() + static_cast<size_t>(y1) * width_ + l, colour, static_cast<size_t>(r - l + 1));
        return;
    }
    // Bresenham: both end points drawn, one pixel per step of the longer axis.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    const bool inside = on_screen(x1, y1) && on_screen(x2, y2);
    for (;;) {
        if (inside) {
            frame_[static_cast<size_t>(y) * width_ + x] = colour;
        } else {
            plot(x, y, colour);
        }
        if (x == x2 && y == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void GraphicsLibrary::rectangle(int left, int top, int right, int bottom) {
    line(left, top, right, top);
    line(right, top, right, bottom);
    line(right, bottom, left, bottom);
    line(left, bottom, left, top);
}

void GraphicsLibrary::bar(int left, int top, int right, int bottom) {
    if (!active_) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_ - 1);
    bottom = std::min(bottom, height_ - 1);
    ++generation_;
    for (int y = top; y <= bottom && left <= right; ++y) fill_span(left, right, y);
}

void GraphicsLibrary::ellipse(int cx, int cy, int start, int end, int x_radius, int y_radius) {
    if (!active_) return;
    cx = limit(cx), cy = limit(cy);
    const int64_t a = std::min(std::abs(x_radius), kCoordinateLimit), b = std::min(std::abs(y_radius), kCoordinateLimit);
    ++generation_;

    // The arc: start in 0..359, end at most one turn beyond it.
    const int s = ((start % 360) + 360) % 360;
    const int span = end - start;
    const bool whole = span >= 360 || span <= -360;
    const int e = whole ? s + 360 : s + ((span % 360) + 360) % 360;
    const auto point_of = [&](int degrees, int& px, int& py) {
        const double r = degrees * kPi / 180.0;
        px = cx + static_cast<int>(std::lround(static_cast<double>(a) * std::cos(r)));
        py = cy - static_cast<int>(std::lround(static_cast<double>(b) * std::sin(r)));
    };
    arc_.x = cx;
    arc_.y = cy;
    point_of(s, arc_.xstart, arc_.ystart);
    point_of(e, arc_.xend, arc_.yend);

    // Half a pixel of the larger radius, in degrees: the end points belong to the arc.
    const double slack = 0.5 / static_cast<double>(std::max<int64_t>(1, std::max(a, b))) * 180.0 / kPi;
    const auto colour = static_cast<uint8_t>(colour_);
    const auto put = [&](int64_t dx, int64_t dy) {
        const int px = static_cast<int>(cx + dx), py = static_cast<int>(cy + dy);
        if (!on_screen(px, py)) return;
        if (!whole) {
            // The point's angle on the ellipse as a circle stretched by the radii.
            double t = std::atan2(static_cast<double>(-dy) * static_cast<double>(std::max<int64_t>(a, 1)),
                                  static_cast<double>(dx) * static_cast<double>(std::max<int64_t>(b, 1))) * 180.0 / kPi;
            if (t < 0) t += 360.0;
            const bool in = (t >= s - slack && t <= e + slack) || (t + 360.0 >= s - slack && t + 360.0 <= e + slack) ||
                            (t - 360.0 >= s - slack && t - 360.0 <= e + slack);
            if (!in) return;
        }
        frame_[static_cast<size_t>(py) * width_ + px] = colour;
    };
    const auto put4 = [&](int64_t x, int64_t y) {
        put(x, y);
        put(-x, y);
        put(x, -y);
        put(-x, -y);
    };

    // The end points are where pie edges start: drawn even where the
    // midpoint steps pass them by a pixel.
    if (!whole) {
        plot(arc_.xstart, arc_.ystart, colour);
        plot(arc_.xend, arc_.yend, colour);
    }

    if (a == 0 || b == 0) {
        // Flat: a line along the longer axis.
        for (int64_t i = 0; i <= a; ++i) put4(i, 0);
        for (int64_t i = 0; i <= b; ++i) put4(0, i);
        return;
    }
    // Midpoint ellipse: the region where the slope is below 1, then the rest.
    const int64_t a2 = a * a, b2 = b * b;
    int64_t x = 0, y = b;
    int64_t px = 0, py = 2 * a2 * y;
    int64_t p = b2 - a2 * b + a2 / 4;
    while (px < py) {
        put4(x, y);
        ++x;
        px += 2 * b2;
        if (p < 0) {
            p += b2 + px;
        } else {
            --y;
            py -= 2 * a2;
            p += b2 + px - py;
        }
    }
    p = b2 * (2 * x + 1) * (2 * x + 1) / 4 + a2 * (y - 1) * (y - 1) - a2 * b2;
    while (y >= 0) {
        put4(x, y);
        --y;
        py -= 2 * a2;
        if (p > 0) {
            p += a2 - py;
        } else {
            ++x;
            px += 2 * b2;
            p += a2 - py + px;
        }
    }
}

void GraphicsLibrary::flood_fill(int x, int y, int border) {
    if (!active_ || !on_screen(x, y)) return;
    border &= colour_mask_;
    const size_t count = static_cast<size_t>(width_) * height_;
    fill_mark_.assign(count, 0);
    const uint8_t* frame = frame_.data();
    uint8_t* mark = fill_mark_.data();
    const auto fillable = [&](int px, int py) {
        const size_t i = static_cast<size_t>(py) * width_ + px;
        return !mark[i] && frame[i] != border;
    };
    if (!fillable(x, y)) return;
    ++generation_;

    // Each entry is a seed: one pixel of a run still to be filled.
    fill_stack_.clear();
    fill_stack_.push_back(Span{x, x, y});
    while (!fill_stack_.empty()) {
        const Span seed = fill_stack_.back();
        fill_stack_.pop_back();
        const int sy = seed.y;
        if (!fillable(seed.left, sy)) continue;
        int l = seed.left, r = seed.left;
        while (l > 0 && fillable(l - 1, sy)) --l;
        while (r + 1 < width_ && fillable(r + 1, sy)) ++r;
        std::memset(mark + static_cast<size_t>(sy) * width_ + l, 1, static_cast<size_t>(r - l + 1));
        fill_span(l, r, sy);
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= height_) continue;
            int px = l;
            while (px <= r) {
                if (!fillable(px, ny)) {
                    ++px;
                    continue;
                }
                fill_stack_.push_back(Span{px, px, ny});
                while (px <= r && fillable(px, ny)) ++px;
            }
        }
    }
}

}  // namespace vex::platform::graphics
