// The pieces of the BMP (device-independent bitmap) format the screen image
// statements use: the 118 bytes of headers the saver writes, the fields the
// loader reads, the RLE4 encoding of one row and the decoding of one stored
// row (uncompressed, RLE8 or RLE4) into a fixed row buffer.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace vex::platform::graphics {

// Result codes: the runtime error numbers the statements raise.
enum BmpResult : uint16_t {
    kBmpOk = 0,
    kBmpNoSignature = 1009,
    kBmpUnknownCompression = 1033,
    kBmpEndsEarly = 1035,
    kBmpBadHeader = 1036,
    kBmpNoMemory = 1037,
};

constexpr uint32_t kBmpFileHeaderSize = 14;
constexpr uint32_t kBmpInfoHeaderSize = 40;
constexpr uint32_t kBmpSavedHeadersSize = 118;  // file header, info header, 16 colours
constexpr uint32_t kBmpHeaderReadSize = 2048;   // info header and colour table, as read
constexpr uint32_t kBmpRowBufferSize = 2048;
constexpr uint32_t kBmpBlockSize = 128;  // compressed data is read in blocks of this

enum BmpCompression : uint32_t { kBmpNone = 0, kBmpRle8 = 1, kBmpRle4 = 2 };

inline uint32_t bmp_le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline uint16_t bmp_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline void bmp_put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The fields of the info header the loader uses.
struct BmpInfo {
    uint32_t header_size = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits_per_pixel = 0;
    uint32_t compression = 0;
    uint32_t colours_used = 0;
};

// `info` holds the bytes after the 14-byte file header (zeros where the file
// ended).
BmpInfo parse_bmp_info(const uint8_t* info);

// Colours of the colour table: the colours-used field, or by bit count when
// it is 0 (2, 16, 256, and 2^24 for any other count).
uint32_t bmp_colour_count(const BmpInfo& info);

// Bytes of one stored uncompressed row, a multiple of 4 (0 for a width of 0
// or less). Bit counts other than 1, 4 and 8 step 3 bytes per pixel.
uint64_t bmp_row_size(int64_t width, int bits_per_pixel);

// The headers the saver writes for a 4-bit picture of w x h pixels: "BM",
// the file size, pixel data at 118, the info header and the 16 colour-table
// entries given blue, green, red, 0 (`palette`, 64 bytes).
void make_bmp_headers(uint8_t out[kBmpSavedHeadersSize], int16_t w, int16_t h, bool rle4, uint32_t image_size,
                      uint32_t file_size, const uint8_t* palette);

// Encodes one row of w 4-bit pixels (one colour number 0..15 per byte) as
// RLE4 codes followed by the end-of-line code; returns the bytes written.
// `out` must hold bmp_rle4_row_bound(w) bytes.
size_t encode_rle4_row(const uint8_t* pixels, int w, uint8_t* out);
constexpr size_t bmp_rle4_row_bound(int w) { return 2 * static_cast<size_t>(w > 0 ? w : 0) + 4; }

// Where the loader takes its bytes from: reads return what is there (0 at
// the end), never more than asked for.
class BmpInput {
public:
    virtual ~BmpInput() = default;
    virtual uint32_t read(uint8_t* buf, uint32_t n) = 0;
    // Moves to an absolute offset; false when it cannot.
    virtual bool seek(uint64_t offset) = 0;
    virtual uint64_t position() const = 0;
};

// Reads until n bytes or the end; the count read.
uint32_t bmp_read_fully(BmpInput& in, uint8_t* buf, uint32_t n);

// Decodes the stored rows of one bitmap, bottom row first, into a row buffer
// of kBmpRowBufferSize bytes. Pixels past the buffer are dropped, so no
// stored row, however long it claims to be, writes outside it.
class BmpRowDecoder {
public:
    BmpRowDecoder(BmpInput& in, const BmpInfo& info);

    // Decodes the next row; kBmpOk, kBmpEndsEarly or kBmpBadHeader (a delta code).
    BmpResult next_row();
    // True once an end-of-bitmap code was read: no rows follow.
    bool finished() const { return finished_; }

    // Pixels of a row the buffer holds at most.
    int64_t capacity() const { return capacity_; }
    // Pixel value i (0 <= i < capacity()). Bit counts other than 1, 4 and 8
    // give the three bytes of pixel i as 0xRRGGBB.
    uint32_t pixel(int64_t i) const;

private:
    bool next_byte(uint8_t& b);
    void take_end_of_line();
    void store(int64_t i, uint8_t value);

    BmpInput& in_;
    BmpInfo info_;
    uint64_t row_size_;
    int64_t capacity_;
    bool finished_ = false;
    bool lost_place_ = false;  // a long row could not be stepped over
    std::array<uint8_t, kBmpRowBufferSize> row_{};
    std::array<uint8_t, kBmpBlockSize> block_{};
    uint32_t block_len_ = 0, block_pos_ = 0;
    uint8_t hold_[2] = {};  // bytes looked at and given back, the last first
    int held_ = 0;
};

}  // namespace vex::platform::graphics
