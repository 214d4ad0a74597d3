// A block of bytes that starts as zeros without anything writing them. The
// code buffer, the array arena and the string heap are 64 KB each and most
// programs use a few pages of them: the kernel's fresh pages are zeros
// already and cost nothing until touched, where zeroing them at the start
// faulted in every page of every run.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vex {

class ZeroedBytes {
public:
    ZeroedBytes() = default;
    explicit ZeroedBytes(size_t n) { reset(n); }
    ~ZeroedBytes() { release(); }
    ZeroedBytes(const ZeroedBytes&) = delete;
    ZeroedBytes& operator=(const ZeroedBytes&) = delete;

    // `n` zero bytes in place of what the block held.
    void reset(size_t n);

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    uint8_t& operator[](size_t i) { return data_[i]; }
    const uint8_t& operator[](size_t i) const { return data_[i]; }
    uint8_t* begin() { return data_; }
    uint8_t* end() { return data_ + size_; }
    const uint8_t* begin() const { return data_; }
    const uint8_t* end() const { return data_ + size_; }

    friend bool operator==(const ZeroedBytes& a, const ZeroedBytes& b);

private:
    void release();

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t reserved_ = 0;  // bytes the block holds, at least size_
};

}  // namespace vex
