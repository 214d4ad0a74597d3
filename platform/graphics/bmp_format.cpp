/*
 * Converts between BMP data and plain values: it picks header fields out of little-endian bytes,
 * computes padded row sizes, builds the saver's headers and packs rows of 4-bit pixels as RLE4.
 * The functions keep no state and work in buffers the caller has sized. The image and file sizes
 * go into the headers as given, so for RLE4 the encoded lengths must be known before the headers
 * are final.
 */
#include "platform/graphics/bmp_format.h"

#include <algorithm>
#include <cstring>

namespace vex::platform::graphics {

BmpInfo parse_bmp_info(const uint8_t* info) {
    BmpInfo i;
    i.header_size = bmp_le32(info);
    i.width = static_cast<int32_t>(bmp_le32(info + 4));
    // The cast keeps the sign: stored bytes FF FF FF FF give -1, not a huge height.
    i.height = static_cast<int32_t>(bmp_le32(info + 8));
    i.bits_per_pixel = bmp_le16(info + 14);
    i.compression = bmp_le32(info + 16);
    i.colours_used = bmp_le32(info + 32);
    return i;
}

uint32_t bmp_colour_count(const BmpInfo& info) {
    if (info.colours_used != 0) return info.colours_used;
    switch (info.bits_per_pixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 16777216;
    }
}

uint64_t bmp_row_size(int64_t width, int bits_per_pixel) {
    if (width <= 0) return 0;
    // In 64 bits, three times any 32-bit width cannot wrap.
    const uint64_t w = static_cast<uint64_t>(width);
    uint64_t bytes;
    switch (bits_per_pixel) {
    case 1: bytes = (w + 7) / 8; break;
    case 4: bytes = (w + 1) / 2; break;
    case 8: bytes = w; break;
    default: bytes = 3 * w; break;
    }
    // Rounds up to a multiple of 4: 9 pixels of 4 bits need 5 bytes and take 8.
    return (bytes + 3) & ~uint64_t{3};
}

void make_bmp_headers(uint8_t out[kBmpSavedHeadersSize], int16_t w, int16_t h, bool rle4, uint32_t image_size,
                      uint32_t file_size, const uint8_t* palette) {
    // Fields not set below stay 0, among them the colours-used field, for which bmp_colour_count
    // then gives 16 at 4 bits.
    std::memset(out, 0, kBmpSavedHeadersSize);
    out[0] = 'B';
    out[1] = 'M';
    bmp_put32(out + 2, file_size);
    bmp_put32(out + 10, kBmpSavedHeadersSize);
    uint8_t* info = out + kBmpFileHeaderSize;
    bmp_put32(info, kBmpInfoHeaderSize);
    bmp_put32(info + 4, static_cast<uint32_t>(int32_t{w}));
    bmp_put32(info + 8, static_cast<uint32_t>(int32_t{h}));
    info[12] = 1;  // planes
    info[14] = 4;  // bits per pixel: colour numbers never exceed 15
    bmp_put32(info + 16, rle4 ? kBmpRle4 : kBmpNone);
    bmp_put32(info + 20, image_size);
    std::memcpy(info + kBmpInfoHeaderSize, palette, 64);
}

// Each turn writes one code: a run if the next pixel is equal, else a literal stretch of three or
// more, else a single pixel as a run of one. Pixels 1 2 3 4 4 become 00 03 12 30 (three literals,
// the last half byte unused), 02 44 (two of colour 4) and 00 00.
size_t encode_rle4_row(const uint8_t* p, int w, uint8_t* out) {
    // The pixel after the last counts as colour 0 for the comparisons.
    auto px = [&](int i) { return i < w ? p[i] : uint8_t{0}; };
    size_t n = 0;
    int pos = 0;
    for (;;) {
        int k = 0;
        if (pos < w) {
            while (pos + 1 + k < w && k < 255 && p[pos + 1 + k] == p[pos]) ++k;
        }
        if (k == 255) k = 254;  // so that k + 1 pixels fit one count byte
        int l = 0;
        // Counts pixels that differ from their right neighbour, so the stretch stops before the
        // next run starts.
        for (int t = pos; t < w && l < 255 && px(t + 1) != px(t); ++t) ++l;
        if (k > 0) {
            out[n++] = static_cast<uint8_t>(k + 1);
            // Times 17 puts the colour in both halves of the byte: 5 becomes 0x55.
            out[n++] = static_cast<uint8_t>(p[pos] * 17);
            pos += k + 1;
        } else if (l >= 3) {
            out[n++] = 0;
            out[n++] = static_cast<uint8_t>(l);
            const size_t bytes = (static_cast<size_t>(l) + 1) / 2;
            for (size_t b = 0; b < bytes; ++b) {
                const int i = pos + static_cast<int>(2 * b);
                const uint8_t low = (i + 1 < pos + l) ? p[i + 1] : 0;
                out[n++] = static_cast<uint8_t>(p[i] << 4 | low);
            }
            if (bytes % 2 != 0) out[n++] = 0;  // absolute data ends on an even count
            pos += l;
        } else if (pos < w) {
            out[n++] = 1;
            out[n++] = static_cast<uint8_t>(p[pos] * 17);
            pos += 1;
        } else {
            break;
        }
    }
    out[n++] = 0;  // end of line
    out[n++] = 0;
    return n;
}

// One read may return less than was asked, so only a read of 0 counts as the end. A total below n
// tells the caller that the data ran out.
uint32_t bmp_read_fully(BmpInput& in, uint8_t* buf, uint32_t n) {
    uint32_t total = 0;
    while (total < n) {
        const uint32_t got = in.read(buf + total, n - total);
        if (got == 0) break;
        total += got;
    }
    return total;
}

}  // namespace vex::platform::graphics
