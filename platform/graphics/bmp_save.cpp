// Saving a screen rectangle as a 4-bit bitmap, uncompressed or RLE4, one
// getpixel per pixel and one row in memory at a time.
#include <memory>
#include <new>

#include "platform/graphics/bmp_files.h"

namespace vex::platform::graphics {

BmpOutcome save_bmp(BmpOutput& out, const BmpSaveRequest& r, BmpScreen& screen, bool& written) {
    // The outcome and this flag report different things: a failed write or seek ends the work with
    // the flag false but still returns the empty outcome. When memory runs out the flag stays
    // true, since nothing was written yet.
    written = true;
    const int w = r.width > 0 ? r.width : 0;
    const int h = r.height > 0 ? r.height : 0;
    const uint32_t row_size = static_cast<uint32_t>(bmp_row_size(w, 4));
    const uint32_t image_size = static_cast<uint32_t>(h) * row_size;

    // The row as colour numbers, packed, and encoded.
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[static_cast<size_t>(w) + 1]);
    // The extra byte keeps the size above zero when the width is 0.
    std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[row_size + 1]);
    std::unique_ptr<uint8_t[]> encoded(new (std::nothrow) uint8_t[bmp_rle4_row_bound(w)]);
    if (!pixels || !packed || !encoded) return {kBmpNoMemory, "no memory for the row buffers"};

    uint8_t headers[kBmpSavedHeadersSize];
    // For RLE4 the sizes given here are only placeholders, because the encoded length is known
    // after the last row.
    make_bmp_headers(headers, r.width, r.height, r.rle4, image_size, image_size + kBmpSavedHeadersSize, r.palette);
    written = out.write(headers, kBmpSavedHeadersSize);

    uint32_t total = 0;  // bytes of the RLE4 rows, end-of-line codes included
    for (int i = 1; i <= h && written; ++i) {
        const int y = r.y + h - i;  // bottom row first
        for (int c = 0; c < w; ++c) pixels[c] = static_cast<uint8_t>(screen.get_pixel(r.x + c, y) & 0x0F);
        if (!r.rle4) {
            // Pixels past the width become 0, so no stale data reaches the stored row: with w = 5,
            // byte 2 holds pixel 4 in its high half and 0 in its low half.
            for (uint32_t b = 0; b < row_size; ++b) {
                const int left = static_cast<int>(2 * b), right = left + 1;
                const uint8_t hi = left < w ? pixels[left] : 0, lo = right < w ? pixels[right] : 0;
                packed[b] = static_cast<uint8_t>(hi << 4 | lo);
            }
            written = out.write(packed.get(), row_size);
        } else {
            const size_t n = encode_rle4_row(pixels.get(), w, encoded.get());
            written = out.write(encoded.get(), static_cast<uint32_t>(n));
            total += static_cast<uint32_t>(n);
        }
    }
    if (r.rle4 && written) {
        static constexpr uint8_t kEndOfBitmap[2] = {0, 1};
        uint8_t size[4];
        make_bmp_headers(headers, r.width, r.height, true, total, total + kBmpSavedHeadersSize + 2, r.palette);
        bmp_put32(size, total);
        // Only the file header and the info header's image size, 20 bytes into it, are written
        // again, so the output must be able to seek back. The && chain stops at the first failure.
        written = out.write(kEndOfBitmap, 2) && out.seek(0) && out.write(headers, kBmpFileHeaderSize) &&
                  out.seek(kBmpFileHeaderSize + 20) && out.write(size, 4);
    }
    return {};
}

}  // namespace vex::platform::graphics
