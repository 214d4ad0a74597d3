// A byte string buffer for operand values: any bytes, NUL included.
// Values up to 2048 bytes (every string variable and temporary) stay inline;
// longer ones (array elements and constants are read whole) spill to the heap.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace vex {

struct StrBuf {
    static constexpr uint32_t kInline = 2048;
    static constexpr uint32_t kMax = 65535;  // lengths are 16-bit in a descriptor

    uint32_t len = 0;

    StrBuf() = default;
    StrBuf(const StrBuf&) = delete;
    StrBuf& operator=(const StrBuf&) = delete;

    uint8_t* data() { return spill_ ? spill_.get() : inline_; }
    const uint8_t* data() const { return spill_ ? spill_.get() : inline_; }
    std::string_view view() const { return {reinterpret_cast<const char*>(data()), len}; }

    // Makes room for n bytes (at most kMax) and returns the buffer; keeps the contents.
    uint8_t* reserve(uint32_t n) {
        if (n > kMax) n = kMax;
        if (n > capacity()) {
            auto bigger = std::make_unique<uint8_t[]>(kMax + 1);
            std::memcpy(bigger.get(), data(), len);
            spill_ = std::move(bigger);
        }
        return data();
    }
    uint32_t capacity() const { return spill_ ? kMax : kInline; }

    // An empty source may be a null pointer (an empty view): nothing is copied.
    void assign(const uint8_t* p, uint32_t n) {
        if (n > kMax) n = kMax;
        if (n != 0) std::memmove(reserve(n), p, n);
        len = n;
    }
    void assign(std::string_view s) {
        assign(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()));
    }
    void append(const uint8_t* p, uint32_t n) {
        if (len + n > kMax) n = kMax - len;
        if (n != 0) std::memmove(reserve(len + n) + len, p, n);
        len += n;
    }
    void append(std::string_view s) {
        append(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()));
    }
    void clear() { len = 0; }

private:
    uint8_t inline_[kInline + 1];
    std::unique_ptr<uint8_t[]> spill_;
};

}  // namespace vex
