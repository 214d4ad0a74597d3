// Loads the input as a BMP file onto a 640x480 screen, with the part, the
// position, the colour switch and the scales taken from its first bytes;
// then saves a rectangle of that screen (uncompressed or RLE4, by the input)
// and loads it back in place, which must give the same pixels. Whatever the
// file says, nothing may be read or written outside the buffers.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/graphics/bmp_files.h"
#include "platform/graphics/graphics_library.h"

namespace {

namespace lib = vex::platform::graphics;

class MemoryInput : public lib::BmpInput {
public:
    MemoryInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t read(uint8_t* buf, uint32_t n) override {
        if (pos_ >= size_) return 0;
        const uint32_t got = static_cast<uint32_t>(std::min<uint64_t>(n, size_ - pos_));
        std::copy_n(data_ + pos_, got, buf);
        pos_ += got;
        return got;
    }
    bool seek(uint64_t offset) override {
        pos_ = offset;
        return true;
    }
    uint64_t position() const override { return pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    uint64_t pos_ = 0;
};

class MemoryOutput : public lib::BmpOutput {
public:
    bool write(const uint8_t* buf, uint32_t n) override {
        if (data.size() < pos + n) data.resize(pos + n);
        std::copy_n(buf, n, data.begin() + static_cast<long>(pos));
        pos += n;
        return true;
    }
    bool seek(uint32_t offset) override {
        pos = offset;
        return true;
    }
    std::vector<uint8_t> data;
    size_t pos = 0;
};

class Screen : public lib::BmpScreen {
public:
    explicit Screen(lib::GraphicsLibrary& g) : g_(g) {}
    void put_pixel(int x, int y, int colour) override { g_.put_pixel(x, y, colour); }
    int get_pixel(int x, int y) override { return g_.get_pixel(x, y); }

private:
    lib::GraphicsLibrary& g_;
};

struct Operands {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    int16_t word() { return static_cast<int16_t>(byte() | byte() << 8); }
};

// Sixteen distinct colours, so that a saved picture matches back exactly.
const uint8_t* distinct_palette() {
    static uint8_t p[64];
    for (int c = 0; c < 16; ++c) {
        p[4 * c] = static_cast<uint8_t>(c * 17);
        p[4 * c + 1] = static_cast<uint8_t>(255 - c * 13);
        p[4 * c + 2] = static_cast<uint8_t>(c * 5);
    }
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kOperandBytes = 20;
    Operands op{data, std::min(size, kOperandBytes)};
    lib::GraphicsLibrary g;
    if (!g.init(lib::kDriverVga, lib::kVgaHi)) std::abort();
    Screen screen(g);

    lib::BmpLoadRequest r;
    r.x = op.word() % 700;
    r.y = op.word() % 520;
    r.source_x = op.word();
    r.source_y = op.word();
    r.width = op.word();
    r.height = op.word() % 600;  // rows are decoded one by one: keep a run short
    r.colour_switch = op.byte() % 2;
    r.h_scale = static_cast<int8_t>(op.byte()) % 9;
    r.v_scale = static_cast<int8_t>(op.byte()) % 9;
    r.palette = distinct_palette();
    const bool rle4 = op.byte() & 1;
    const size_t skip = std::min(size, kOperandBytes);
    MemoryInput file(data + skip, size - skip);
    lib::load_bmp(file, r, screen);

    // Whatever was drawn saves and loads back to the same pixels.
    lib::BmpSaveRequest s;
    s.x = op.byte() * 3 - 100;
    s.y = op.byte() * 2 - 50;
    s.width = static_cast<int16_t>(op.byte() * 3 + 1);
    s.height = static_cast<int16_t>(op.byte() * 2 + 1);
    s.rle4 = rle4;
    s.palette = distinct_palette();
    MemoryOutput saved;
    bool written = false;
    if (lib::save_bmp(saved, s, screen, written).code != lib::kBmpOk || !written) std::abort();
    // The rectangle and a border of two pixels around it, on the screen.
    const int left = std::max(0, s.x - 2), right = std::min(639, s.x + s.width + 1);
    const int top = std::max(0, s.y - 2), bottom = std::min(479, s.y + s.height + 1);
    std::vector<uint8_t> before;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) before.push_back(static_cast<uint8_t>(g.get_pixel(x, y)));
    }
    g.clear_device();
    lib::BmpLoadRequest back;
    back.x = s.x;
    back.y = s.y;
    back.width = s.width;
    back.height = s.height;
    back.palette = distinct_palette();
    MemoryInput again(saved.data.data(), saved.data.size());
    if (lib::load_bmp(again, back, screen).code != lib::kBmpOk) std::abort();
    size_t i = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x, ++i) {
            // A picture left of the screen is not drawn at all.
            const bool inside = s.x >= 0 && x >= s.x && x < s.x + s.width && y >= s.y && y < s.y + s.height;
            if (g.get_pixel(x, y) != (inside ? before[i] : 0)) std::abort();
        }
    }
    return 0;
}
