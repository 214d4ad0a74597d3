// Decoding the stored rows of a bitmap into the fixed row buffer.
#include <algorithm>

#include "platform/graphics/bmp_format.h"

namespace vex::platform::graphics {

namespace {

bool is_compressed(const BmpInfo& info) { return info.compression == kBmpRle8 || info.compression == kBmpRle4; }

}  // namespace

BmpRowDecoder::BmpRowDecoder(BmpInput& in, const BmpInfo& info)
    : in_(in), info_(info), row_size_(bmp_row_size(info.width, info.bits_per_pixel)) {
    // The pixels of a row the buffer holds, by the size each takes.
    int64_t pixels;
    switch (info.bits_per_pixel) {
    case 1: pixels = 8 * int64_t{kBmpRowBufferSize}; break;
    case 4: pixels = 2 * int64_t{kBmpRowBufferSize}; break;
    case 8: pixels = kBmpRowBufferSize; break;
    default: pixels = kBmpRowBufferSize / 3; break;
    }
    capacity_ = pixels;
}

bool BmpRowDecoder::next_byte(uint8_t& b) {
    if (held_ > 0) {
        b = hold_[--held_];
        return true;
    }
    if (block_pos_ == block_len_) {
        block_len_ = in_.read(block_.data(), kBmpBlockSize);
        block_pos_ = 0;
        if (block_len_ == 0) return false;
    }
    b = block_[block_pos_++];
    return true;
}

void BmpRowDecoder::store(int64_t i, uint8_t value) {
    if (info_.compression == kBmpRle4) {
        if (i < 0 || i >= 2 * int64_t{kBmpRowBufferSize}) return;
        uint8_t& byte = row_[static_cast<size_t>(i / 2)];
        byte = (i % 2 == 0) ? static_cast<uint8_t>((byte & 0x0F) | value << 4)
                            : static_cast<uint8_t>((byte & 0xF0) | (value & 0x0F));
    } else {
        if (i < 0 || i >= int64_t{kBmpRowBufferSize}) return;
        row_[static_cast<size_t>(i)] = value;
    }
}

BmpResult BmpRowDecoder::next_row() {
    if (!is_compressed(info_)) {
        // One read of the stored row; a row longer than the buffer keeps its
        // first bytes and the rest is stepped over.
        const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(row_size_, kBmpRowBufferSize));
        const uint32_t got = want == 0 ? 0 : in_.read(row_.data(), want);
        if (got == 0 || lost_place_) return kBmpEndsEarly;
        std::fill(row_.begin() + got, row_.end(), uint8_t{0});
        if (got == want && row_size_ > want) {
            // A file cannot hold a row past where seeking stops: it ends there.
            if (!in_.seek(in_.position() + (row_size_ - want))) lost_place_ = true;
        }
        return kBmpOk;
    }
    // Pixels a row leaves out are colour 0, not what the row before had there.
    row_.fill(0);
    const bool rle4 = info_.compression == kBmpRle4;
    const int64_t wanted = int64_t{info_.width} + 1;
    int64_t filled = 0;
    // Every row takes at least one code, even with a width below 0: a row
    // that read nothing would let a huge height spin without an end.
    do {
        uint8_t count, value;
        if (!next_byte(count) || !next_byte(value)) return kBmpEndsEarly;
        if (count > 0) {  // an encoded run
            for (int i = 0; i < count; ++i) {
                store(filled + i, rle4 ? static_cast<uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            }
            filled += count;
            continue;
        }
        switch (value) {
        case 0: return kBmpOk;  // end of line
        case 1: finished_ = true; return kBmpOk;
        case 2: return kBmpBadHeader;  // a delta: moves the pen, which these statements never do
        default: {
            const int n = value;
            const int bytes = rle4 ? (n + 1) / 2 : n;
            for (int b = 0; b < bytes; ++b) {
                uint8_t data;
                if (!next_byte(data)) return kBmpEndsEarly;
                if (rle4) {
                    store(filled + 2 * b, data >> 4);
                    if (2 * b + 1 < n) store(filled + 2 * b + 1, data & 0x0F);
                } else {
                    store(filled + b, data);
                }
            }
            uint8_t pad;
            if (bytes % 2 != 0 && !next_byte(pad)) return kBmpEndsEarly;
            filled += n;
        }
        }
    } while (filled < wanted);
    // Writers that pad a row's pixels to its stored size still end it with
    // an end-of-line code, which belongs to this row, not the next.
    take_end_of_line();
    return kBmpOk;
}

void BmpRowDecoder::take_end_of_line() {
    uint8_t a, b;
    if (!next_byte(a)) return;
    if (!next_byte(b)) {
        hold_[held_++] = a;
        return;
    }
    if (a == 0 && b == 0) return;
    if (a == 0 && b == 1) {
        finished_ = true;
        return;
    }
    hold_[held_++] = b;  // given back, read again first
    hold_[held_++] = a;
}

uint32_t BmpRowDecoder::pixel(int64_t i) const {
    const size_t at = static_cast<size_t>(i);
    switch (info_.bits_per_pixel) {
    case 8: return row_[at];
    case 4: return (at % 2 == 0) ? row_[at / 2] >> 4 : row_[at / 2] & 0x0F;
    case 1: return (row_[at / 8] >> (7 - at % 8)) & 1;
    default: {
        const uint8_t* p = &row_[3 * at];
        return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
    }
}

}  // namespace vex::platform::graphics
