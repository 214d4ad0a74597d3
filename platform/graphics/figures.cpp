// Lines, boxes, ellipses and arcs, and the flood fill.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/graphics/graphics_library.h"
#include "platform/math/host_math.h"

namespace vex::platform::graphics {
namespace {

// Coordinates beyond this are pulled in before drawing: every figure then
// takes a bounded number of steps, and the arithmetic cannot overflow.
constexpr int kCoordinateLimit = 1 << 16;

int limit(int v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }

constexpr double kPi = 3.14159265358979323846;

int64_t floor_div(int64_t n, int64_t d) { return n / d - ((n % d != 0) && ((n < 0) != (d < 0))); }
int64_t ceil_div(int64_t n, int64_t d) { return -floor_div(-n, d); }

// A line as steps along its major axis: `major` steps of which some also move
// one pixel along the minor axis (Bresenham, both end points drawn). The
// minor offset after step k is floor((2 minor k + major) / (2 major)): a step
// moves on the minor axis when 2 minor (k + 1) >= major (2 offset + 1).
struct LineSteps {
    int major = 0, minor = 0;
    int major_start = 0, minor_start = 0;  // the first end point's coordinates on each axis
    int major_sign = 1, minor_sign = 1;
    int major_size = 0, minor_size = 0;  // the screen's extent on each axis

    int64_t offset_at(int64_t k) const { return floor_div(2 * int64_t{minor} * k + major, 2 * int64_t{major}); }

    // The steps [first, last] whose pixels lie on the screen: the same pixels
    // the whole line would light if each were clipped by itself, since the
    // on-screen steps of a monotone line are one run. False when none are.
    bool clip(int64_t& first, int64_t& last) const {
        first = 0;
        last = major;
        // Along the major axis: start + sign * k in [0, size - 1].
        narrow(major_start, major_sign, major_size, first, last);
        // Along the minor axis the offset must lie in [low, high].
        int64_t low = 0, high = 0;
        bounds(minor_start, minor_sign, minor_size, low, high);
        if (high < 0 || high < low) return false;
        if (minor == 0) return low <= 0 && first <= last;
        // offset_at(k) >= low  <=>  2 minor k + major >= 2 major low.
        if (low > 0) first = std::max(first, ceil_div(2 * int64_t{major} * low - major, 2 * int64_t{minor}));
        // offset_at(k) <= high <=>  2 minor k <= 2 major high + major - 1.
        last = std::min(last, floor_div(2 * int64_t{major} * high + major - 1, 2 * int64_t{minor}));
        return first <= last;
    }

private:
    // The offsets [low, high] from start (in direction sign) that stay in [0, size - 1].
    static void bounds(int start, int sign, int size, int64_t& low, int64_t& high) {
        if (sign > 0) low = -start, high = size - 1 - start;
        else low = start - (size - 1), high = start;
    }
    static void narrow(int start, int sign, int size, int64_t& first, int64_t& last) {
        int64_t low = 0, high = 0;
        bounds(start, sign, size, low, high);
        first = std::max(first, low);
        last = std::min(last, high);
    }
};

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
    if (y1 == y2) {
        const int l = std::max(0, std::min(x1, x2)), r = std::min(width_ - 1, std::max(x1, x2));
        std::memset(frame_.data() + static_cast<size_t>(y1) * width_ + l, colour, static_cast<size_t>(r - l + 1));
        return;
    }
    // Clipped once: the run of steps on the screen keeps the decisions of
    // the whole line, so a line partly off the screen shows the same pixels
    // as the part of it that is on.
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    const bool x_major = dx >= dy;
    LineSteps steps;
    if (x_major) steps = {dx, dy, x1, y1, sx, sy, width_, height_};
    else steps = {dy, dx, y1, x1, sy, sx, height_, width_};
    int64_t first = 0, last = 0;
    if (!steps.clip(first, last)) return;
    const int64_t offset = steps.offset_at(first);
    const int64_t major_at = steps.major_start + steps.major_sign * first;
    const int64_t minor_at = steps.minor_start + steps.minor_sign * offset;
    const int64_t x = x_major ? major_at : minor_at, y = x_major ? minor_at : major_at;
    const ptrdiff_t x_stride = sx, y_stride = static_cast<ptrdiff_t>(sy) * width_;
    const ptrdiff_t major_stride = x_major ? x_stride : y_stride, minor_stride = x_major ? y_stride : x_stride;
    const int two_major = 2 * steps.major, two_minor = 2 * steps.minor;
    // Step k moves on the minor axis when 2 minor (k + 1) - major (2 offset + 1)
    // >= 0; that number stays within [2 minor - 2 major, 2 minor), an int.
    auto decision = static_cast<int>(2 * int64_t{steps.minor} * (first + 1) - int64_t{steps.major} * (2 * offset + 1));
    uint8_t* p = frame_.data() + static_cast<size_t>(y) * width_ + static_cast<size_t>(x);
    for (int64_t n = last - first;; --n) {
        *p = colour;
        if (n == 0) break;
        if (decision >= 0) {
            p += minor_stride;
            decision -= two_major;
        }
        decision += two_minor;
        p += major_stride;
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
        px = cx + static_cast<int>(math::lround(static_cast<double>(a) * math::cos(r)));
        py = cy - static_cast<int>(math::lround(static_cast<double>(b) * math::sin(r)));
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
            double t = math::atan2(static_cast<double>(-dy) * static_cast<double>(std::max<int64_t>(a, 1)),
                                   static_cast<double>(dx) * static_cast<double>(std::max<int64_t>(b, 1))) *
                       180.0 / kPi;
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
