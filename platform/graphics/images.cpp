// Capture and paste of screen rectangles as image blocks.
#include <algorithm>
#include <cstring>

#include "platform/graphics/graphics_library.h"

namespace vex::platform::graphics {
namespace {

// Rounds up to whole bytes, since a row starts on a byte: 5 pixels at 4 bits are 20 bits, so (20 +
// 7) / 8 = 3 bytes.
size_t row_bytes(int width, int bits) { return (static_cast<size_t>(width) * bits + 7) / 8; }

}  // namespace

size_t GraphicsLibrary::image_size(int left, int top, int right, int bottom) const {
    // The subtraction is done in 64 bits so far-apart corners cannot overflow; the cap is the
    // largest number a 16-bit header field holds. Nothing is clipped to the screen here, so the
    // result is never less than get_image needs for the same corners.
    const int64_t w = std::min<int64_t>(std::abs(static_cast<int64_t>(right) - left) + 1, 0xFFFF);
    const int64_t h = std::min<int64_t>(std::abs(static_cast<int64_t>(bottom) - top) + 1, 0xFFFF);
    return kImageHeaderSize + row_bytes(static_cast<int>(w), bits_per_pixel()) * static_cast<size_t>(h);
}

size_t GraphicsLibrary::get_image(int left, int top, int right, int bottom, uint8_t* block, size_t capacity) const {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_ - 1);
    bottom = std::min(bottom, height_ - 1);
    // A rectangle wholly off the screen gives w = h = 0, and the block is then the bare header:
    // the return value is 4, not 0.
    const int w = right >= left ? right - left + 1 : 0;
    const int h = bottom >= top && w > 0 ? bottom - top + 1 : 0;
    const int bits = bits_per_pixel();
    const size_t per_row = row_bytes(w, bits);
    const size_t need = kImageHeaderSize + per_row * static_cast<size_t>(h);
    if (need > capacity) return 0;
    block[0] = static_cast<uint8_t>(w);
    block[1] = static_cast<uint8_t>(w >> 8);
    block[2] = static_cast<uint8_t>(h);
    block[3] = static_cast<uint8_t>(h >> 8);
    uint8_t* out = block + kImageHeaderSize;
    const int per_byte = 8 / bits;
    for (int y = 0; y < h; ++y, out += per_row) {
        // The pixels are OR-ed in below, so old bytes in the caller's block must go first; this
        // also leaves the unused bits at a row's end zero.
        std::fill(out, out + per_row, 0);
        const uint8_t* src = frame_.data() + static_cast<size_t>(top + y) * width_ + left;
        for (int x = 0; x < w; ++x) {
            // At 4 bits x = 0 shifts by 4 and x = 1 by 0; at 1 bit the shifts run from 7 down to
            // 0.
            const int shift = 8 - bits * (x % per_byte + 1);
            out[x / per_byte] |= static_cast<uint8_t>((src[x] & colour_mask_) << shift);
        }
    }
    return need;
}

bool GraphicsLibrary::put_image(int x0, int y0, const uint8_t* block, size_t available, int op) {
    if (available < kImageHeaderSize) return false;
    const int w = block[0] | block[1] << 8;
    const int h = block[2] | block[3] << 8;
    const int bits = bits_per_pixel();
    const size_t per_row = row_bytes(w, bits);
    // The header's sizes come from the caller, so they are checked against `available` before any
    // row is read.
    if (kImageHeaderSize + per_row * static_cast<size_t>(h) > available) return false;
    if (!active_) return true;
    ++generation_;
    const int per_byte = 8 / bits;
    const uint8_t mask = static_cast<uint8_t>(colour_mask_);
    for (int y = 0; y < h; ++y) {
        // 64 bits keep a start near the int limits from overflowing.
        const int64_t sy = static_cast<int64_t>(y0) + y;
        if (sy < 0 || sy >= height_) continue;
        const uint8_t* in = block + kImageHeaderSize + per_row * static_cast<size_t>(y);
        uint8_t* dst = frame_.data() + static_cast<size_t>(sy) * width_;
        for (int x = 0; x < w; ++x) {
            const int64_t sx = static_cast<int64_t>(x0) + x;
            if (sx < 0 || sx >= width_) continue;
            const int shift = 8 - bits * (x % per_byte + 1);
            const uint8_t src = (in[x / per_byte] >> shift) & mask;
            uint8_t& d = dst[sx];
            switch (op) {
            case kXorPut: d = (d ^ src) & mask; break;
            case kOrPut: d = (d | src) & mask; break;
            case kAndPut: d = d & src; break;
            // ~ works on a full int, so the mask cuts it back to a colour number: 5 becomes 10 in
            // 16 colours.
            case kNotPut: d = ~src & mask; break;
            default: d = src; break;
            }
        }
    }
    return true;
}

void GraphicsLibrary::move_rows_up(int first, int last, int right, int distance) {
    if (!active_ || distance <= 0) return;
    // Keeps y - distance from going negative: with distance 8, row 8 is the first to move, to row
    // 0.
    first = std::max(first, distance);
    last = std::min(last, height_ - 1);
    right = std::min(right, width_ - 1);
    if (first > last || right < 0) return;
    const size_t span = static_cast<size_t>(right) + 1;
    // Going downwards, each row is read before a later copy overwrites it. The rows vacated at the
    // bottom keep their old pixels.
    for (int y = first; y <= last; ++y) {
        std::memmove(frame_.data() + static_cast<size_t>(y - distance) * width_,
                     frame_.data() + static_cast<size_t>(y) * width_, span);
    }
    ++generation_;
}

}  // namespace vex::platform::graphics
