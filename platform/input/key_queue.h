// The BIOS keyboard buffer: 16-bit key values (scan code in the high byte,
// character code in the low byte) in arrival order. Like the PC's buffer it
// holds 15 keys; a key that finds it full is refused and the sender keeps it.
#pragma once
#include <array>
#include <cstdint>

namespace vex::platform {

class KeyQueue {
public:
    static constexpr int kCapacity = 15;

    // Service 1: the next key without removing it, or 0.
    uint16_t peek() const { return count_ ? keys_[head_] : 0; }
    // Service 0 (only after service 1 said a key waits): the next key, or 0.
    uint16_t read() {
        if (!count_) return 0;
        const uint16_t k = keys_[head_];
        head_ = (head_ + 1) % keys_.size();
        --count_;
        return k;
    }
    bool waiting() const { return count_ != 0; }
    bool full() const { return count_ == kCapacity; }
    int size() const { return count_; }

    bool push(uint16_t key) {
        if (full()) return false;
        keys_[(head_ + count_) % keys_.size()] = key;
        ++count_;
        return true;
    }
    void clear() { head_ = count_ = 0; }

private:
    std::array<uint16_t, kCapacity + 1> keys_{};
    int head_ = 0;
    int count_ = 0;
};

}  // namespace vex::platform
