/*
 * Copies the information header or the colour table of a bitmap file into a long array. Both
 * functions go through open_bitmap, which takes the name and destination operands, reads the start
 * of the file and has it parsed whole; each then stores its own part, cut to the room left in the
 * array.
 */
#include "runtime/functions/bitmap_info.h"

#include <algorithm>
#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/core/variables.h"
#include "runtime/functions/dos_access.h"
#include "runtime/functions/function_args.h"

namespace vex::functions {

namespace {

// Each byte is widened to unsigned before its shift, so a top byte of 128 or more does not shift
// into the sign of an int.
int32_t le32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}
int32_t le16_signed(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// The long array element the values go to, and how many of them fit
// between it and the end of its array.
struct Destination {
    bool is_long_element = false;
    uint32_t address = 0;
    uint32_t capacity = 0;  // elements
};

Destination read_destination(Runtime& rt) {
    const Operand op = read_operand(rt);
    Destination d;
    if (op.kind != kLongElem && op.kind != kLongElemF) {
        fetch_real(rt, op);  // evaluated all the same, so the code after it stays in step
        return d;
    }
    const ArrayDescriptor& array = array_descriptor(rt, op.kind, op.index);
    d.address = element_address(rt, op);
    d.is_long_element = true;
    const uint32_t end = std::min<uint32_t>(array.end, static_cast<uint32_t>(rt.arena.size()));
    // Counts whole 4-byte elements from the chosen one to the array's end: 40 bytes left give 10,
    // so the header's eleventh field would be dropped. An address at or past the end gives 0,
    // which also keeps the unsigned subtraction from wrapping.
    d.capacity = d.address < end ? (end - d.address) / 4 : 0;
    return d;
}

// A short array takes what fits; the rest is dropped.
void store(Runtime& rt, const Destination& d, const int32_t* values, int count) {
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(count), d.capacity);
    for (uint32_t i = 0; i < n; ++i) set_arena_int32(rt, d.address + 4 * i, values[i]);
}

struct OpenedBitmap {
    Destination dest;
    BitmapInfo info;
};

// The steps both functions share: arguments, open, signature.
OpenedBitmap open_bitmap(Runtime& rt) {
    StrBuf name;
    next_string(rt, name);
    OpenedBitmap b;
    b.dest = read_destination(rt);
    uint8_t bytes[kBitmapBytesRead];
    // A destination of another kind skips the file read and takes the same error path as a failed
    // open.
    const int32_t got = b.dest.is_long_element ? read_file_start(rt, name.view(), bytes, sizeof bytes) : -1;
    if (got < 0) runtime_error(rt, kErrBitmapOpen, "bitmap file cannot be opened or the target is not a long array element");
    b.info = parse_bitmap_info(bytes, static_cast<size_t>(got));
    if (!b.info.signature_ok) runtime_error(rt, kErrBitmapSignature, "not a bitmap file (no BM signature)");
    return b;
}

}  // namespace

// The order of the tests matters: 4 in either value wins over 8 in the other. One plane with 24
// bits gives 1, one plane with 1 bit gives 2, and so do zero or negative values.
int palette_entry_count(int32_t planes, int32_t bits_per_pixel) {
    if (planes == 4 || bits_per_pixel == 4) return 16;
    if (planes == 8 || bits_per_pixel == 8) return 256;
    if (planes > 8 || bits_per_pixel > 8) return 1;
    return 2;
}

BitmapInfo parse_bitmap_info(const uint8_t* bytes, size_t n) {
    uint8_t b[kBitmapBytesRead] = {};
    std::memcpy(b, bytes, std::min(n, sizeof b));
    BitmapInfo info;
    if (n < 2 || b[0] != 'B' || b[1] != 'M') return info;
    info.signature_ok = true;

    const uint8_t* h = b + 14;
    static constexpr int kOffsets[11] = {0, 4, 8, 12, 14, 16, 20, 24, 28, 32, 36};
    for (int i = 0; i < 11; ++i) {
        info.header[i] = (i == kPlanes || i == kBitsPerPixel) ? le16_signed(h + kOffsets[i]) : le32(h + kOffsets[i]);
    }

    info.palette_entries = palette_entry_count(info.header[kPlanes], info.header[kBitsPerPixel]);
    // The table is taken right after the 14 and 40 header bytes; 256 entries of 4 bytes end
    // exactly at the end of b.
    const uint8_t* table = b + 54;
    for (int i = 0; i < info.palette_entries; ++i) {
        const uint8_t* e = table + 4 * i;  // blue, green, red, reserved
        // File bytes 255, 128, 0 become 0xFF8000; the fourth byte is dropped.
        info.palette[i] = int32_t{e[0]} << 16 | int32_t{e[1]} << 8 | int32_t{e[2]};
    }
    return info;
}

double fn_bitmap_header(Runtime& rt, StrBuf*) {
    const OpenedBitmap b = open_bitmap(rt);
    store(rt, b.dest, b.info.header.data(), static_cast<int>(b.info.header.size()));
    return 0;
}

double fn_bitmap_palette(Runtime& rt, StrBuf*) {
    const OpenedBitmap b = open_bitmap(rt);
    // Compared unsigned, so a size with its top bit set does not count as short. A file ending
    // before this field reads as size 0 and is refused here, though fn_bitmap_header accepts it.
    if (static_cast<uint32_t>(b.info.header[kHeaderSize]) < 40) {
        runtime_error(rt, kErrBitmapOpen, "bitmap information header shorter than 40 bytes");
    }
    store(rt, b.dest, b.info.palette.data(), b.info.palette_entries);
    return 0;
}

}  // namespace vex::functions
