// Drawing a BMP file: headers, colour map, clipping to the bitmap, scaling by
// whole factors, one putpixel per pixel drawn.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/bmp_files.h"

namespace vex::platform::graphics {

namespace {

// The colour number 0..15 whose palette entry is nearest to (b, g, r) by the
// sum of the component differences; `start` keeps a colour no entry is
// nearer to than 765, and the lowest number wins a tie.
int nearest_colour(const uint8_t* palette, int b, int g, int r, int start) {
    int best = start, best_distance = 765;
    for (int c = 0; c < 16; ++c) {
        const uint8_t* e = palette + 4 * c;
        const int d = std::abs(e[0] - b) + std::abs(e[1] - g) + std::abs(e[2] - r);
        if (d < best_distance) {
            best_distance = d;
            best = c;
        }
    }
    return best;
}

struct Row {
    const BmpRowDecoder& rows;
    const BmpLoadRequest& request;
    const std::array<uint8_t, 256>& map;
    bool true_colour;  // pixels of three bytes (bit counts other than 1, 4, 8)
    int64_t source_x, width;

    int colour_of(uint32_t value) const {
        if (!true_colour) return map[value & 0xFF];
        if (request.colour_switch != 0) return static_cast<int>(value & 0x0F);
        return nearest_colour(request.palette, value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF, 0);
    }

    // Draws the scaled row on screen row y.
    void draw(BmpScreen& screen, int64_t x0, int64_t y) const {
        const int hs = request.h_scale;
        int64_t count;
        if (hs >= 2) count = width * hs;
        else if (hs <= -2) count = width / -hs;
        else count = width;
        // Columns right of the screen would be clipped by the library anyway.
        count = std::min<int64_t>(count, int64_t{request.screen_width} - x0 + 1);
        for (int64_t c = 0; c < count; ++c) {
            int64_t source;
            if (hs >= 2) source = source_x + c / hs;
            else if (hs <= -2) source = source_x + (c + 1) * -hs - 1;
            else source = source_x + c;
            if (source < 0 || source >= rows.capacity()) continue;  // not in the row buffer
            screen.put_pixel(static_cast<int>(x0 + c), static_cast<int>(y), colour_of(rows.pixel(source)));
        }
    }
};

}  // namespace

BmpOutcome load_bmp(BmpInput& in, const BmpLoadRequest& r, BmpScreen& screen) {
    uint8_t file_header[kBmpFileHeaderSize] = {};
    const uint32_t got = bmp_read_fully(in, file_header, kBmpFileHeaderSize);
    if (got < 2 || file_header[0] != 'B' || file_header[1] != 'M') {
        return {kBmpNoSignature, "the file does not start with BM"};
    }
    std::array<uint8_t, kBmpHeaderReadSize> head{};  // what a short file lacks reads as 0
    bmp_read_fully(in, head.data(), kBmpHeaderReadSize);
    const BmpInfo info = parse_bmp_info(head.data());
    if (info.header_size != kBmpInfoHeaderSize) return {kBmpBadHeader, "the info header is not 40 bytes long"};
    if (info.compression > kBmpRle4) return {kBmpUnknownCompression, "compression other than none, RLE8 and RLE4"};

    const uint32_t colours = bmp_colour_count(info);
    std::array<uint8_t, 256> map{};
    for (int v = 0; v < 256; ++v) map[v] = static_cast<uint8_t>(v % 16);
    if (r.colour_switch == 0 && colours <= 256) {
        for (uint32_t v = 0; v < colours; ++v) {
            const uint8_t* e = head.data() + kBmpInfoHeaderSize + 4 * v;  // blue, green, red, 0
            map[v] = static_cast<uint8_t>(nearest_colour(r.palette, e[0], e[1], e[2], static_cast<int>(v)));
        }
    }
    const uint64_t data_at = kBmpFileHeaderSize + kBmpInfoHeaderSize + (colours <= 256 ? 4 * uint64_t{colours} : 0);
    in.seek(data_at);  // a file that ends before its pixel data reads nothing from here

    // Clip the selected part to the bitmap, in this order.
    int64_t w = r.width, h = r.height;
    const int64_t sx = r.source_x, sy = r.source_y;
    w = std::min<int64_t>(w, info.width);
    int64_t skip = std::max<int64_t>(0, int64_t{info.height} - (sy + h));
    if (sx + w > info.width) w = info.width - sx;
    if (sy + h > info.height) h = info.height - sy;

    const int vs = r.v_scale;
    int64_t rows_drawn;
    if (vs >= 2) rows_drawn = h * vs;
    else if (vs <= -2) rows_drawn = h / -vs;
    else rows_drawn = h;
    int64_t y = int64_t{r.y} + rows_drawn - 1;
    const int64_t x0 = r.x;
    const bool x_on_screen = x0 >= 0 && x0 <= r.screen_width;

    BmpRowDecoder rows(in, info);
    const bool true_colour = info.bits_per_pixel != 1 && info.bits_per_pixel != 4 && info.bits_per_pixel != 8;
    const Row row{rows, r, map, true_colour, sx, w};
    int64_t phase = 1;
    while (h >= 1 && !rows.finished()) {
        const BmpResult result = rows.next_row();
        if (result == kBmpEndsEarly) return {result, "the file ends inside its pixel data"};
        if (result == kBmpBadHeader) return {result, "a delta code in the compressed pixel data"};
        if (skip > 0) {
            --skip;
        } else {
            if (phase == 1) {
                const int64_t times = std::max(vs, 1);
                // Only the copies that land on the screen are drawn; the rest
                // only move the row position up.
                const int64_t top = y - times + 1;
                if (x_on_screen) {
                    for (int64_t yy = std::min<int64_t>(y, r.screen_height); yy >= std::max<int64_t>(top, 0); --yy) {
                        row.draw(screen, x0, yy);
                    }
                }
                y -= times;
            }
            --h;
        }
        if (vs < 0 && --phase == 0) phase = -int64_t{vs};
    }
    return {};
}

}  // namespace vex::platform::graphics
