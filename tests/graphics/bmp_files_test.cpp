// The BMP reader and writer of the screen image statements, on files held
// in memory and a screen that records what is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/graphics/bmp_files.h"

namespace vex::test {
namespace {

namespace lib = platform::graphics;
using Bytes = std::vector<uint8_t>;

// Serves a file from memory and counts the reads, so a test can tell how far a loader went.
class MemoryInput : public lib::BmpInput {
public:
    explicit MemoryInput(Bytes data) : data_(std::move(data)) {}
    uint32_t read(uint8_t* buf, uint32_t n) override {
        // Counted before the end check, so a read that returns nothing counts too.
        ++reads;
        // Has to come before the subtraction below, which is unsigned and would wrap for a
        // position past the end.
        if (pos_ >= data_.size()) return 0;
        const uint32_t got = static_cast<uint32_t>(std::min<uint64_t>(n, data_.size() - pos_));
        std::copy_n(data_.begin() + static_cast<long>(pos_), got, buf);
        pos_ += got;
        return got;
    }
    bool seek(uint64_t offset) override {
        // Accepts any offset, even one past the end; a file that is cut short then shows up as a
        // read of 0 bytes.
        pos_ = offset;
        return true;
    }
    uint64_t position() const override { return pos_; }
    int reads = 0;

private:
    Bytes data_;
    uint64_t pos_ = 0;
};

// Collects what is written in a growing buffer. Seeking back and writing again replaces bytes in
// place, as needed when a header is completed after the data.
class MemoryOutput : public lib::BmpOutput {
public:
    bool write(const uint8_t* buf, uint32_t n) override {
        // Grows but never shrinks, so rewriting the start of the file keeps the rest. A gap left
        // by a seek past the end is filled with zeros.
        if (data.size() < pos + n) data.resize(pos + n);
        std::copy_n(buf, n, data.begin() + pos);
        pos += n;
        return true;
    }
    bool seek(uint32_t offset) override {
        pos = offset;
        return true;
    }
    Bytes data;
    size_t pos = 0;
};

// Every putpixel, by position; getpixel answers from `picture`.
struct RecordingScreen : lib::BmpScreen {
    // Keeps the last colour for each position; a pixel drawn twice has one entry here but adds two
    // to draws.
    std::map<std::pair<int, int>, int> drawn;
    int draws = 0;
    std::function<int(int, int)> picture = [](int, int) { return 0; };
    void put_pixel(int x, int y, int colour) override {
        drawn[{x, y}] = colour;
        ++draws;
    }
    int get_pixel(int x, int y) override { return picture(x, y); }
    int at(int x, int y) const {
        const auto it = drawn.find({x, y});
        // -1 stands for a pixel that was never drawn, which must stay distinct from one drawn in
        // colour 0.
        return it == drawn.end() ? -1 : it->second;
    }
};

// The 16 colours of the default VGA palette, blue, green, red, 0.
const uint8_t* default_palette() {
    // Static, so the pointer stays valid in each request that holds it. Each call writes the same
    // values again, and the fourth byte of each entry stays 0.
    static uint8_t p[64];
    static const uint32_t rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                     0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) {
        // Blue goes first: 0xAA5500 is stored as 0x00, 0x55, 0xAA.
        p[4 * i] = rgb[i] & 0xFF;
        p[4 * i + 1] = (rgb[i] >> 8) & 0xFF;
        p[4 * i + 2] = rgb[i] >> 16;
    }
    return p;
}

// Least significant byte first, the order of all numbers in a BMP file. The buffer must already
// reach to at + 4.
void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bitmap file: headers, `colours` table entries (grey levels unless given),
// then `data` as stored.
Bytes bitmap(int32_t w, int32_t h, int bits, uint32_t compression, const Bytes& data, uint32_t colours = 0,
             const std::vector<uint32_t>& table = {}) {
    // A count of 0 in the header means the full table for the depth, 2, 16 or 256 entries; other
    // depths, such as 24 bits, get none. With 4 colours given, the data starts at 54 + 16 = 70.
    const uint32_t n = colours ? colours : (bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0);
    // The file size at offset 2 and the data offset at 10 are left at 0, so these files do not
    // tell a reader where the pixels start.
    Bytes b(54 + 4 * n, 0);
    b[0] = 'B';
    b[1] = 'M';
    // The size of the information header, which the loader checks: a file with 12 here is refused
    // in a later test.
    put32(b, 14, 40);
    put32(b, 18, static_cast<uint32_t>(w));
    put32(b, 22, static_cast<uint32_t>(h));
    b[26] = 1;
    b[28] = static_cast<uint8_t>(bits);
    put32(b, 30, compression);
    put32(b, 46, colours);
    for (uint32_t i = 0; i < n; ++i) {
        // Without a table entry i is the grey 0x010101 * i, for example 0x111111 for 17.
        const uint32_t rgb = i < table.size() ? table[i] : (i * 0x010101u) & 0xFFFFFF;
        b[54 + 4 * i] = rgb & 0xFF;  // blue
        b[55 + 4 * i] = (rgb >> 8) & 0xFF;
        b[56 + 4 * i] = (rgb >> 16) & 0xFF;
    }
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// An 8-bit uncompressed bitmap whose pixel (column c, row r from the top) is value(c, r).
Bytes bitmap8(int w, int h, const std::function<int(int, int)>& value) {
    // Rows are padded to a multiple of 4 bytes: 12 pixels take 12 bytes, 1 pixel takes 4.
    const int stride = (w + 3) / 4 * 4;
    Bytes data(static_cast<size_t>(stride) * h, 0);
    // The file holds the bottom row first, so row r from the top goes to place h - 1 - r.
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c)
            data[static_cast<size_t>(h - 1 - r) * stride + c] = static_cast<uint8_t>(value(c, r));
    }
    return bitmap(w, h, 8, 0, data);
}

// The colour switch defaults to 1, where a pixel's value mod 16 is drawn directly, so expected
// colours can be read off the file's data. With 0 the colours are matched against the palette.
lib::BmpLoadRequest request(int x, int y, int sx, int sy, int w, int h, int f = 1, int hs = 1, int vs = 1) {
    lib::BmpLoadRequest r;
    r.x = x;
    r.y = y;
    r.source_x = sx;
    r.source_y = sy;
    r.width = w;
    r.height = h;
    r.colour_switch = f;
    r.h_scale = hs;
    r.v_scale = vs;
    r.palette = default_palette();
    return r;
}

lib::BmpOutcome load(const Bytes& file, const lib::BmpLoadRequest& r, RecordingScreen& screen) {
    // A fresh input for each load, so reading starts at the first byte.
    MemoryInput in(file);
    return lib::load_bmp(in, r, screen);
}

TEST(Rle4Encoding, RowsAsCodes) {
    const struct {
        Bytes pixels, codes;
    } cases[] = {
        {{7, 7, 7, 7, 7, 7}, {0x06, 0x77, 0, 0}},
        {{1, 1, 2}, {0x02, 0x11, 0x01, 0x22, 0, 0}},
        {{3, 4}, {0x01, 0x33, 0x01, 0x44, 0, 0}},
        {{1, 2, 3, 4, 5}, {0x00, 0x05, 0x12, 0x34, 0x50, 0x00, 0, 0}},
        {{1, 2, 3, 4}, {0x00, 0x04, 0x12, 0x34, 0, 0}},              // two bytes of data: no padding
        {{1, 2, 3, 0}, {0x00, 0x03, 0x12, 0x30, 0x01, 0x00, 0, 0}},  // the last 0 equals the 0 after the row
        {{}, {0, 0}},
    };
    for (const auto& c : cases) {
        // The row is encoded into a buffer of the size the bound function promises, then cut to
        // the length returned. The bound must therefore cover the worst row of that width.
        Bytes out(lib::bmp_rle4_row_bound(static_cast<int>(c.pixels.size())));
        out.resize(lib::encode_rle4_row(c.pixels.data(), static_cast<int>(c.pixels.size()), out.data()));
        EXPECT_EQ(out, c.codes) << c.pixels.size() << " pixels";
    }
    // Runs stop at 255 pixels: an encoded run at 255, an absolute one at 255.
    const Bytes same(300, 5);
    Bytes out(lib::bmp_rle4_row_bound(300));
    out.resize(lib::encode_rle4_row(same.data(), 300, out.data()));
    // 300 equal pixels split into runs of 255 and 45, followed by the end-of-line code.
    EXPECT_EQ(out, (Bytes{255, 0x55, 45, 0x55, 0, 0}));
    Bytes alternating(260);
    for (size_t i = 0; i < alternating.size(); ++i) alternating[i] = static_cast<uint8_t>(1 + i % 2);
    out.assign(lib::bmp_rle4_row_bound(260), 0);
    out.resize(lib::encode_rle4_row(alternating.data(), 260, out.data()));
    // An absolute run of 255 takes 2 bytes of code and 128 of data. The other 5 pixels take 2 and
    // 3, plus 1 to make the data even, and the end-of-line code takes 2.
    ASSERT_EQ(out.size(), 2 + 128 + 2 + 4 + 2u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out[2 + 127], 0x10);  // the 255th pixel and a 0 nibble
    // Pixel 255 counted from 0 is at an odd place and so has colour 2, which is why the second run
    // starts with 0x21.
    EXPECT_EQ(Bytes(out.begin() + 130, out.end()), (Bytes{0, 5, 0x21, 0x21, 0x20, 0, 0, 0}));
}

TEST(Rle4Encoding, RandomRowsDecodeToThemselves) {
    // A fixed seed, so a failing row comes back on the next run.
    std::mt19937 random(12);
    for (int trial = 0; trial < 200; ++trial) {
        const int w = static_cast<int>(random() % 700) + 1;
        // On average a colour is picked anew once in change pixels: 1 gives rows with hardly any
        // runs, 40 gives long ones. Widths up to 700 take both past the limit of 255.
        const int colours = 1 + static_cast<int>(random() % 16), change = 1 + static_cast<int>(random() % 40);
        Bytes row(static_cast<size_t>(w));
        uint8_t colour = 0;
        for (auto& p : row) {
            if (random() % change == 0) colour = static_cast<uint8_t>(random() % colours);
            p = colour;
        }
        Bytes codes(lib::bmp_rle4_row_bound(w));
        codes.resize(lib::encode_rle4_row(row.data(), w, codes.data()));
        // Each code and its padding fill whole pairs of bytes, so the next row starts at an even
        // offset.
        ASSERT_EQ(codes.size() % 2, 0u);
        // Two rows alike: the end-of-line code ends the first where it stands.
        Bytes two = codes;
        // No end-of-bitmap code follows. The decoder must stop after the first row's own
        // end-of-line code, or the second row would start in the wrong place.
        two.insert(two.end(), codes.begin(), codes.end());
        MemoryInput in(two);
        lib::BmpInfo info;
        info.width = w;
        info.bits_per_pixel = 4;
        info.compression = lib::kBmpRle4;
        lib::BmpRowDecoder decoder(in, info);
        for (int r = 0; r < 2; ++r) {
            ASSERT_EQ(decoder.next_row(), lib::kBmpOk);
            for (int i = 0; i < w; ++i) ASSERT_EQ(decoder.pixel(i), row[i]) << "pixel " << i << " of " << w;
        }
    }
}

TEST(BmpSave, HeadersOfTheSmallestFiles) {
    RecordingScreen screen;
    // Only the requested pixel has colour 12, so a read from any other position would put a 7 in
    // the file.
    screen.picture = [](int x, int y) { return x == 5 && y == 9 ? 0xC : 7; };
    lib::BmpSaveRequest r;
    r.x = 5;
    r.y = 9;
    r.width = 1;
    r.height = 1;
    r.palette = default_palette();
    MemoryOutput plain;
    bool written = false;
    EXPECT_EQ(lib::save_bmp(plain, r, screen, written).code, lib::kBmpOk);
    EXPECT_TRUE(written);
    // 54 bytes of headers, 16 palette entries of 4 bytes, and one row of 4 bytes: 54 + 64 + 4 =
    // 122.
    ASSERT_EQ(plain.data.size(), 122u);
    EXPECT_EQ(lib::bmp_le32(&plain.data[2]), 122u);
    EXPECT_EQ(lib::bmp_le32(&plain.data[10]), 118u);
    EXPECT_EQ(lib::bmp_le32(&plain.data[34]), 4u);
    // The palette passed in already has the file's byte order and is written unchanged.
    EXPECT_EQ(Bytes(plain.data.begin() + 54, plain.data.begin() + 118),
              Bytes(default_palette(), default_palette() + 64));
    // The single pixel takes the high nibble, and the row is padded to 4 bytes.
    EXPECT_EQ(Bytes(plain.data.begin() + 118, plain.data.end()), (Bytes{0xC0, 0, 0, 0}));

    screen.picture = [](int, int) { return 7; };
    r.width = 6;
    r.rle4 = true;
    MemoryOutput rle;
    EXPECT_EQ(lib::save_bmp(rle, r, screen, written).code, lib::kBmpOk);
    // 118 bytes before the data, then 4 for the row's codes and 2 for the end-of-bitmap code.
    ASSERT_EQ(rle.data.size(), 124u);
    EXPECT_EQ(lib::bmp_le32(&rle.data[2]), 124u);
    EXPECT_EQ(lib::bmp_le32(&rle.data[30]), 2u);
    // The image size field counts the row's 4 bytes but not the end-of-bitmap code, although the
    // file size above includes it.
    EXPECT_EQ(lib::bmp_le32(&rle.data[34]), 4u);
    EXPECT_EQ(Bytes(rle.data.begin() + 118, rle.data.end()), (Bytes{0x06, 0x77, 0, 0, 0, 1}));

    // Bottom row first, and the rows read back as they were.
    screen.picture = [](int x, int y) { return (x * 3 + y * 5) % 16; };
    // An odd width exercises both the half-used last byte and the padding: 37 pixels take 19
    // bytes, stored as 20.
    r.x = 2;
    r.y = 3;
    r.width = 37;
    r.height = 11;
    for (bool compressed : {false, true}) {
        r.rle4 = compressed;
        MemoryOutput out;
        lib::save_bmp(out, r, screen, written);
        RecordingScreen back;
        // The switch is 0, so colours are matched through the table in the file. It holds the same
        // 16 distinct colours as the screen's palette, so each pixel must get back its own number.
        EXPECT_EQ(load(out.data, request(2, 3, 0, 0, 37, 11, 0), back).code, lib::kBmpOk);
        // The count shows that no pixel is drawn twice, which the map of positions would hide.
        EXPECT_EQ(back.draws, 37 * 11);
        for (int y = 3; y < 14; ++y) {
            for (int x = 2; x < 39; ++x) ASSERT_EQ(back.at(x, y), screen.picture(x, y)) << x << "," << y;
        }
    }
}

TEST(BmpLoad, SelectionClippingAndScaling) {
    // One row of 12 pixels valued by column, one column of 6 valued by row
    // from the top, drawn with colour = value.
    const Bytes wide = bitmap8(12, 1, [](int c, int) { return c; });
    const Bytes tall = bitmap8(1, 6, [](int, int r) { return r; });
    using Drawn = std::vector<std::tuple<int, int, int>>;
    // In the case reduced by 3, columns 1 to 10 form the groups 1-3, 4-6 and 7-9, giving 3, 6 and
    // 9; column 10 fills no group and is dropped. With Y = -4, rows 0 to 3 fall on -4 to -1, so
    // rows 4 and 5 are the first ones visible.
    const struct {
        const char* what;
        // Refers to one of the two bitmaps above, which outlive the table.
        const Bytes& file;
        lib::BmpLoadRequest r;
        Drawn expected;  // x, y, colour
    } cases[] = {
        {"part of a row", wide, request(100, 50, 3, 0, 4, 1), {{100, 50, 3}, {101, 50, 4}, {102, 50, 5}, {103, 50, 6}}},
        {"width cut at the bitmap's edge", wide, request(0, 0, 10, 0, 50, 50), {{0, 0, 10}, {1, 0, 11}}},
        {"reduced by 3: the last of each group",
         wide,
         request(0, 0, 1, 0, 10, 1, 1, -3),
         {{0, 0, 3}, {1, 0, 6}, {2, 0, 9}}},
        {"enlarged by 2", wide, request(0, 0, 4, 0, 2, 1, 1, 2), {{0, 0, 4}, {1, 0, 4}, {2, 0, 5}, {3, 0, 5}}},
        {"rows 2 and 3 from the top", tall, request(7, 20, 0, 2, 1, 2), {{7, 20, 2}, {7, 21, 3}}},
        {"every row twice",
         tall,
         request(0, 10, 0, 4, 1, 2, 1, 1, 2),
         {{0, 10, 4}, {0, 11, 4}, {0, 12, 5}, {0, 13, 5}}},
        // H = 5, VS = -2: the 1st, 3rd and 5th rows from the bottom, at Y + 1, Y, Y - 1.
        {"halved in height", tall, request(0, 10, 0, 1, 1, 5, 1, 1, -2), {{0, 11, 5}, {0, 10, 3}, {0, 9, 1}}},
        {"rows above the screen are not drawn", tall, request(0, -4, 0, 0, 1, 6), {{0, 0, 4}, {0, 1, 5}}},
        {"a screen position left of the screen draws nothing", wide, request(-1, 0, 0, 0, 12, 1), {}},
        {"columns right of the screen are not drawn",
         wide,
         request(638, 0, 0, 0, 12, 1),
         {{638, 0, 0}, {639, 0, 1}, {640, 0, 2}}},
        {"a width of 0 after clipping", wide, request(0, 0, 12, 0, 5, 1), {}},
    };
    for (const auto& c : cases) {
        RecordingScreen screen;
        EXPECT_EQ(load(c.file, c.r, screen).code, lib::kBmpOk) << c.what;
        Drawn got;
        for (const auto& [pos, colour] : screen.drawn) got.emplace_back(pos.first, pos.second, colour);
        Drawn expected = c.expected;
        // The recorded pixels come out of the map ordered by x and then y, while some cases list
        // them in drawing order, so both sides need the same order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << c.what;
    }
}

TEST(BmpLoad, ColourMatchingAndPixelValues) {
    // Colour table: pure palette colours, a colour between two, and white
    // with a palette of black only.
    const std::vector<uint32_t> table = {0x0000AA, 0xFFFFFF, 0x5656FE, 0xAA5500};
    const Bytes file = bitmap(4, 1, 8, 0, {0, 1, 2, 3}, 4, table);
    RecordingScreen screen;
    // The switch is 0: each table entry is matched to the palette colour with the smallest sum of
    // differences over blue, green and red.
    ASSERT_EQ(load(file, request(0, 0, 0, 0, 4, 1, 0), screen).code, lib::kBmpOk);
    EXPECT_EQ(screen.at(0, 0), 1);  // blue
    EXPECT_EQ(screen.at(1, 0), 15);
    // 0x5656FE differs from 0x5555FF by 1 in each part.
    EXPECT_EQ(screen.at(2, 0), 9);  // 3 from light blue
    EXPECT_EQ(screen.at(3, 0), 6);  // brown
    // Two entries alike: the lower number wins; nothing nearer than 765 keeps v.
    uint8_t black[64] = {};
    auto r = request(0, 0, 0, 0, 4, 1, 0);
    r.palette = black;
    // The same screen is used again, so earlier pixels are removed; otherwise an undrawn pixel
    // could pass with its old colour.
    screen.drawn.clear();
    ASSERT_EQ(load(file, r, screen).code, lib::kBmpOk);
    // Blue 0xAA is 170 away from every black entry, so the tie goes to number 0.
    EXPECT_EQ(screen.at(0, 0), 0);
    EXPECT_EQ(screen.at(1, 0), 1) << "white is 765 from black: the colour keeps its own number";
    // With the switch set, the value itself mod 16.
    const Bytes grey = bitmap(2, 1, 8, 0, {200, 17, 0, 0});
    screen.drawn.clear();
    load(grey, request(0, 0, 0, 0, 2, 1, 1), screen);
    // 200 is 12 * 16 + 8, and 17 leaves 1.
    EXPECT_EQ(screen.at(0, 0), 8);
    EXPECT_EQ(screen.at(1, 0), 1);
    // 1 and 4 bits: the most significant bit and the high nibble come first.
    const Bytes one = bitmap(10, 1, 1, 0, {0xA0, 0x40, 0, 0});
    screen.drawn.clear();
    load(one, request(0, 0, 0, 0, 10, 1, 1), screen);
    // 0xA0 is 10100000 and 0x40 is 01000000 in binary, so columns 0, 2 and 9 are set; column 9 is
    // the second bit of the second byte.
    for (int x = 0; x < 10; ++x) EXPECT_EQ(screen.at(x, 0), x == 0 || x == 2 || x == 9 ? 1 : 0) << x;
    const Bytes four = bitmap(3, 1, 4, 0, {0x3C, 0x50, 0, 0});
    screen.drawn.clear();
    load(four, request(0, 0, 0, 0, 3, 1, 1), screen);
    EXPECT_EQ(screen.at(0, 0), 3);
    EXPECT_EQ(screen.at(1, 0), 12);
    EXPECT_EQ(screen.at(2, 0), 5);
}

TEST(BmpLoad, CompressedRows) {
    // RLE8, two rows bottom first: an encoded run and an absolute run (odd, padded).
    const Bytes rle8 = bitmap(5, 2, 8, 1, {2, 9, 0, 3, 4, 5, 6, 0, 0, 0, 5, 2, 0, 0, 0, 1});
    RecordingScreen screen;
    ASSERT_EQ(load(rle8, request(0, 0, 0, 0, 5, 2, 1), screen).code, lib::kBmpOk);
    // The codes 2 9 and 0 3 4 5 6 make the bottom row, 9 9 4 5 6; the 0 after them is padding. The
    // code 5 2 then fills the top row.
    const int top[] = {2, 2, 2, 2, 2}, bottom[] = {9, 9, 4, 5, 6};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(screen.at(x, 0), top[x]);
        EXPECT_EQ(screen.at(x, 1), bottom[x]) << x;
    }
    // RLE4: a row that ends early leaves colour 0, not the row below's pixels.
    const Bytes rle4 = bitmap(4, 2, 4, 2, {4, 0x12, 0, 0, 1, 0x70, 0, 0, 0, 1});
    screen.drawn.clear();
    ASSERT_EQ(load(rle4, request(0, 0, 0, 0, 4, 2, 1), screen).code, lib::kBmpOk);
    // The first row's code 4 0x12 alternates the two nibbles into 1 2 1 2 at the bottom. The
    // second row's 1 0x70 gives a single 7 at the top.
    EXPECT_EQ(screen.at(0, 0), 7);
    EXPECT_EQ(screen.at(1, 0), 0);
    EXPECT_EQ(screen.at(3, 1), 2);
    // A row padded past its width, as ImageMagick writes them, still ends at
    // its own end-of-line code.
    const Bytes padded = bitmap(3, 2, 8, 1, {4, 6, 0, 0, 4, 8, 0, 0, 0, 1});
    RecordingScreen both;
    // Each run has 4 pixels for a width of 3. If a row ended as soon as it was full, its
    // end-of-line code would be taken for an empty second row.
    ASSERT_EQ(load(padded, request(0, 0, 0, 0, 3, 2, 1), both).code, lib::kBmpOk);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(both.at(x, 1), 6);
        EXPECT_EQ(both.at(x, 0), 8);
    }
    // An end-of-bitmap code ends the picture: the rows above it stay undrawn.
    const Bytes early = bitmap(2, 3, 8, 1, {2, 6, 0, 1, 2, 7, 0, 0});
    RecordingScreen ended;
    ASSERT_EQ(load(early, request(0, 0, 0, 0, 2, 3, 1), ended).code, lib::kBmpOk);
    // Only the two bottom pixels are drawn; the code 2 7 after the end-of-bitmap code is ignored.
    EXPECT_EQ(ended.draws, 2);
    EXPECT_EQ(ended.at(0, 2), 6);
}

// Absolute RLE4 runs of 255 pixels of colour 7, `runs` of them.
Bytes long_absolute_runs(int runs) {
    Bytes b;
    for (int i = 0; i < runs; ++i) {
        b.insert(b.end(), {0, 255});
        // 255 nibbles fill 128 bytes, an even number, so no padding byte follows.
        b.insert(b.end(), 128, 0x77);
    }
    return b;
}

TEST(BmpLoad, DamagedAndHostileFiles) {
    Bytes os2 = bitmap(2, 2, 8, 0, Bytes(8, 1));
    // Overwrites the header size, 40, with 12.
    put32(os2, 14, 12);
    // 1000 colours: no table is read and the pixel data starts at 54.
    Bytes many_colours = bitmap(2, 1, 8, 0, {5, 6, 0, 0});
    put32(many_colours, 46, 1000);
    // Removes the 256 grey entries written by bitmap() and keeps the 4 data bytes, so that they
    // start at 54.
    many_colours.erase(many_colours.begin() + 54, many_colours.end() - 4);
    using Check = std::function<void(const RecordingScreen&)>;
    // Each case gives the result code and the number of pixels drawn, since a damaged file may
    // still draw the rows read before the fault. Requests wider than the screen stop after column
    // 640, hence 641 draws from column 0. In the run cases, 40 bytes of 255 are 20 runs, 5100
    // pixels for a row of 5000, and 40 absolute runs give 10200 pixels for a row of 9000.
    const struct {
        const char* what;
        Bytes file;
        lib::BmpLoadRequest r;
        lib::BmpResult code;
        int draws;
        Check check;
    } cases[] = {
        {"empty", {}, request(0, 0, 0, 0, 9, 9), lib::kBmpNoSignature, 0, {}},
        {"no signature", {'M', 'B', 1, 2, 3}, request(0, 0, 0, 0, 9, 9), lib::kBmpNoSignature, 0, {}},
        {"only a signature", {'B', 'M'}, request(0, 0, 0, 0, 9, 9), lib::kBmpBadHeader, 0, {}},
        {"a 12-byte header", os2, request(0, 0, 0, 0, 9, 9), lib::kBmpBadHeader, 0, {}},
        {"compression 3",
         bitmap(2, 2, 8, 3, Bytes(8, 1)),
         request(0, 0, 0, 0, 9, 9),
         lib::kBmpUnknownCompression,
         0,
         {}},
        {"rows missing: the bottom row is drawn first", bitmap(3, 3, 8, 0, {1, 2, 3, 0}), request(0, 0, 0, 0, 3, 3),
         lib::kBmpEndsEarly, 3, [](const RecordingScreen& s) { EXPECT_EQ(s.at(2, 2), 3); }},
        {"a delta code",
         bitmap(4, 2, 8, 1, {2, 5, 0, 2, 1, 1, 0, 0}),
         request(0, 0, 0, 0, 4, 2),
         lib::kBmpBadHeader,
         0,
         {}},
        {"compressed data cut short",
         bitmap(2, 2, 8, 1, {2, 5, 0, 0, 1}),
         request(0, 0, 0, 0, 2, 2),
         lib::kBmpEndsEarly,
         2,
         {}},
        {"an absolute run cut short",
         bitmap(8, 1, 4, 2, {0, 8, 0x12}),
         request(0, 0, 0, 0, 8, 1),
         lib::kBmpEndsEarly,
         0,
         {}},
        // Runs past the row and the buffer are dropped; the row is what fits.
        {"a run much longer than its row",
         bitmap(3, 2, 8, 1, {255, 4, 255, 4, 255, 4, 255, 4, 255, 4, 0, 0, 2, 9, 0, 0}),
         request(0, 0, 0, 0, 3, 2),
         lib::kBmpOk,
         6,
         {}},
        {"runs past the row buffer",
         bitmap(5000, 1, 8, 1, Bytes(40, 255)),
         request(0, 0, 0, 0, 640, 1),
         lib::kBmpOk,
         640,
         {}},
        {"absolute RLE4 runs past the row buffer", bitmap(9000, 1, 4, 2, long_absolute_runs(40)),
         request(0, 0, 0, 0, 9000, 1), lib::kBmpOk, 641, [](const RecordingScreen& s) { EXPECT_EQ(s.at(600, 0), 7); }},
        {"huge width, one short row",
         bitmap(0x7FFFFFFF, 2, 8, 0, Bytes(3000, 3)),
         request(0, 0, 0, 0, 32767, 2),
         lib::kBmpEndsEarly,
         641,
         {}},
        {"huge height: the rows below the selected part run out",
         bitmap(1, 0x7FFFFFF0, 8, 0, Bytes(4, 3)),
         request(0, 0, 0, 0x7FFF, 1, 1),
         lib::kBmpEndsEarly,
         0,
         {}},
        {"negative width", bitmap(-5, 2, 8, 0, Bytes(8, 3)), request(0, 0, 0, 0, 5, 2), lib::kBmpEndsEarly, 0, {}},
        {"negative height draws nothing",
         bitmap(2, -2, 8, 0, Bytes(8, 3)),
         request(0, 0, 0, 0, 2, 2),
         lib::kBmpOk,
         0,
         {}},
        {"colours used beyond 256: no table", many_colours, request(0, 0, 0, 0, 2, 1, 0), lib::kBmpOk, 2,
         [](const RecordingScreen& s) {
             // The switch is 0, but with no table there is nothing to match, so the pixel values
             // themselves are drawn.
             EXPECT_EQ(s.at(0, 0), 5);
             EXPECT_EQ(s.at(1, 0), 6);
         }},
        {"24 bits: matched by colour", bitmap(2, 1, 24, 0, {0xFF, 0xFF, 0xFF, 0xAA, 0, 0, 0, 0}),
         request(0, 0, 0, 0, 2, 1, 0), lib::kBmpOk, 2,
         [](const RecordingScreen& s) {
             // Three bytes a pixel, blue first: FF FF FF is white, number 15, and AA 00 00 is
             // blue, number 1. The last two bytes pad the row from 6 to 8.
             EXPECT_EQ(s.at(0, 0), 15);
             EXPECT_EQ(s.at(1, 0), 1);
         }},
    };
    for (const auto& c : cases) {
        RecordingScreen screen;
        const lib::BmpOutcome outcome = load(c.file, c.r, screen);
        EXPECT_EQ(outcome.code, c.code) << c.what;
        EXPECT_EQ(screen.draws, c.draws) << c.what;
        // Cases given {} hold an empty function, and calling one would throw.
        if (c.check) {
            // Adds the case's name to failures reported inside the check, which does not know it.
            SCOPED_TRACE(c.what);
            c.check(screen);
        }
    }
    // Each compressed row takes a code however narrow it claims to be, so
    // the rows below the part end with the data instead of spinning.
    RecordingScreen narrow;
    // Built here rather than through load(), because the read counter is needed afterwards. The
    // height claims over two billion rows, but the data holds only three codes.
    MemoryInput input(bitmap(-5, 0x7FFFFFF0, 8, 1, {2, 5, 0, 0, 3, 1}));
    EXPECT_EQ(lib::load_bmp(input, request(0, 0, 0, 0, 5, 2), narrow).code, lib::kBmpEndsEarly);
    EXPECT_EQ(narrow.draws, 0);
    EXPECT_GE(input.reads, 2) << "the data was read to its end";
}

}  // namespace
}  // namespace vex::test
