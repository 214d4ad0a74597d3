// Texts of long strings kept beside the string heap, so that reading a long
// string, or a part of it, is one copy instead of a walk along its chain of
// blocks. The heap itself stays the only record of the strings: an entry is
// a copy of what a chain reads as, and stands only while none of the chain's
// blocks has been released or written since it was made. The heap's writers
// (strings.cpp) tell it before they change a block that may be in a chain;
// blocks they take from the free ones need no telling, as a chain with a
// free block is never kept.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vex {

struct HeapTexts {
    static constexpr unsigned kEntries = 16;
    // Chains shorter than this are cheap enough to walk.
    static constexpr uint32_t kMinLength = 25;

    struct Entry {
        uint32_t first = 0;  // first block of the chain
        uint32_t len = 0;    // its length as the descriptor holds it
        uint64_t used = 0;   // for choosing the entry to replace
        bool valid = false;
        std::vector<uint8_t> text;
        std::vector<uint16_t> blocks;
    };

    std::array<Entry, kEntries> entries;
    // Chains read recently without being kept (first block, length):
    // a chain is kept when it is read a second time, so strings read once
    // and replaced (the usual building of a string) cost no copy.
    std::array<uint32_t, 4> read_once{};
    unsigned read_once_next = 0;
    std::vector<uint8_t> owner;  // by block: the entry its chain is kept in, plus 1; 0 for none
    unsigned live = 0;           // valid entries: none lets the heap's writers skip the owner look-up
    uint64_t clock = 0;

    // A heap of `heap_size` bytes, nothing kept.
    void reset(size_t heap_size);

    // The kept text of the chain from block `first` that holds `len` characters, or nullptr.
    const Entry* find(uint32_t first, uint32_t len) {
        if (first >= owner.size() || owner[first] == 0) return nullptr;
        Entry& e = entries[owner[first] - 1u];
        if (e.first != first || e.len != len) return nullptr;
        e.used = ++clock;
        return &e;
    }

    // Whether the chain from `first` holding `len` characters was read
    // recently; remembers it as read otherwise.
    bool read_before(uint32_t first, uint32_t len) {
        const uint32_t key = first << 16 | len;
        for (const uint32_t k : read_once) {
            if (k == key) return true;
        }
        read_once[read_once_next++ % read_once.size()] = key;
        return false;
    }

    // Block `block` is about to be released or written: the chain kept with it no longer stands.
    void touch(uint32_t block) {
        if (block < owner.size() && owner[block]) [[unlikely]]
            drop(owner[block] - 1u);
    }

    // An entry for the chain from block `first` holding `len` characters,
    // its text sized for the caller to fill, when the chain in `heap` is
    // whole: every block taken and inside the usable heap, each but the last
    // linked to the next. nullptr when it is not whole.
    Entry* claim(const uint8_t* heap, size_t heap_size, uint32_t first, uint32_t len);

    void drop(unsigned index);
};

}  // namespace vex
