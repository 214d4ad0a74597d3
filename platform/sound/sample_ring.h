// A single-producer, single-consumer ring of 16-bit samples: the runtime's
// thread puts, the audio device's thread takes, neither ever waits.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vex::platform {

class SampleRing {
public:
    explicit SampleRing(size_t capacity_pow2) : buf_(capacity_pow2), mask_(capacity_pow2 - 1) {}

    size_t capacity() const { return buf_.size(); }
    // Samples waiting to be taken (exact for either side about its own view).
    size_t queued() const { return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire); }

    // Producer: puts as many as fit; returns how many.
    size_t put(const int16_t* s, size_t n) {
        const size_t w = write_.load(std::memory_order_relaxed);
        const size_t r = read_.load(std::memory_order_acquire);
        const size_t room = buf_.size() - (w - r);
        if (n > room) n = room;
        for (size_t i = 0; i < n; ++i) buf_[(w + i) & mask_] = s[i];
        write_.store(w + n, std::memory_order_release);
        return n;
    }

    // Consumer: takes up to n; returns how many.
    size_t take(int16_t* out, size_t n) {
        const size_t r = read_.load(std::memory_order_relaxed);
        const size_t w = write_.load(std::memory_order_acquire);
        if (n > w - r) n = w - r;
        for (size_t i = 0; i < n; ++i) out[i] = buf_[(r + i) & mask_];
        read_.store(r + n, std::memory_order_release);
        return n;
    }

private:
    std::vector<int16_t> buf_;
    size_t mask_;
    std::atomic<size_t> write_{0};
    std::atomic<size_t> read_{0};
};

}  // namespace vex::platform
