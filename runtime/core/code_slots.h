// Numbers for the code offsets something is cached for. The caches kept per
// statement or expression block (decoded blocks, translated statements,
// assignment and call plans) hold an entry per number, so they grow with
// the code a program runs instead of each being a pointer per code byte,
// set up and faulted in whole at every load.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vex {

class CodeSlots {
public:
    // No number: the offset lies beyond the code, or every number is taken
    // (only code made of nothing but one-byte statements gets there). The
    // caller takes the general way.
    static constexpr uint16_t kNone = 0xFFFF;

    // Forgets every number, for code of `code_size` bytes and the two zero
    // bytes behind it.
    void reset(uint16_t code_size) {
        plus_one_.assign(size_t{code_size} + 2, 0);
        count_ = 0;
    }

    // The number of `offset`, or kNone when it has none yet.
    uint16_t find(uint16_t offset) const {
        // A zero entry wraps to kNone.
        return offset < plus_one_.size() ? static_cast<uint16_t>(plus_one_[offset] - 1) : kNone;
    }

    // The number of `offset`, given now if it has none yet.
    uint16_t number(uint16_t offset) {
        if (offset >= plus_one_.size()) [[unlikely]]
            return kNone;
        uint16_t& entry = plus_one_[offset];
        if (entry == 0) {
            if (count_ == kNone) [[unlikely]]
                return kNone;
            entry = ++count_;
        }
        return static_cast<uint16_t>(entry - 1);
    }

private:
    std::vector<uint16_t> plus_one_;  // by code offset: its number + 1, or 0
    uint16_t count_ = 0;
};

// One cache's entries by number; a number without an entry reads as T{}.
template <typename T>
struct SlotEntries {
    std::vector<T> entries;

    T find(uint16_t slot) const { return slot < entries.size() ? entries[slot] : T{}; }
    void keep(uint16_t slot, T value) {
        if (slot == CodeSlots::kNone) [[unlikely]]
            return;
        // Grown by half again at least, so that keeping entries in numbering
        // order costs a resize now and then rather than one per entry.
        // Never past kNone entries, so that find(kNone) finds nothing.
        if (slot >= entries.size())
            entries.resize(std::max(size_t{slot} + 1, std::min(entries.size() * 3 / 2 + 64, size_t{CodeSlots::kNone})));
        entries[slot] = value;
    }
    void clear() { entries.clear(); }
};

}  // namespace vex
