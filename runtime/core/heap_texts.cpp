/*
 * Keeps the bookkeeping of the text cache: which entry holds which chain, and which heap blocks
 * belong to it. An owner mark on each kept block lets a write to any of them find and drop its
 * entry, so a block belongs to at most one entry. claim marks blocks only after the whole chain
 * has proved sound.
 */
#include "runtime/core/heap_texts.h"

namespace vex {

void HeapTexts::reset(size_t heap_size) {
    for (Entry& e : entries) {
        e.valid = false;
        e.len = 0;
        e.blocks.clear();
    }
    live = 0;
    read_once.fill(0);
    owner.assign(heap_size / 8, 0);
}

void HeapTexts::drop(unsigned index) {
    Entry& e = entries[index];
    const uint8_t mark = static_cast<uint8_t>(index + 1);
    for (const uint16_t b : e.blocks) {
        if (owner[b] == mark) owner[b] = 0;
    }
    e.blocks.clear();
    // Dropping an unused entry is allowed and leaves the count alone.
    if (e.valid) --live;
    e.valid = false;
    e.len = 0;
}

HeapTexts::Entry* HeapTexts::claim(const uint8_t* heap, size_t heap_size, uint32_t first, uint32_t len) {
    if (heap_size < 16 || owner.size() != heap_size / 8) return nullptr;
    const uint32_t last_usable = static_cast<uint32_t>((heap_size - 16) / 8);
    // Each 8-byte block holds a 2-byte link and 6 characters: 25 characters need (25 + 5) / 6 = 5
    // blocks.
    const uint32_t count = (len + 5) / 6;

    // The entry to use: one that is free, else the one used longest ago.
    unsigned index = 0;
    for (unsigned i = 0; i < kEntries; ++i) {
        if (!entries[i].valid) {
            index = i;
            break;
        }
        if (entries[i].used < entries[index].used) index = i;
    }
    // Emptied before the walk, so even a failed claim costs the displaced entry.
    drop(index);
    Entry& e = entries[index];
    e.blocks.reserve(count);
    uint32_t block = first;
    for (uint32_t n = 0;; ++n) {
        if (block > last_usable) break;
        e.blocks.push_back(static_cast<uint16_t>(block));
        const uint32_t link = static_cast<uint32_t>(heap[size_t{block} * 8] << 8 | heap[size_t{block} * 8 + 1]);
        if (link == 0) break;  // a free block: an allocation may write it unannounced
        if (n + 1 == count) {
            // A block of another kept chain: that one gives way (their chains share it).
            const uint8_t mark = static_cast<uint8_t>(index + 1);
            for (const uint16_t blk : e.blocks) {
                if (owner[blk] && owner[blk] != mark) drop(owner[blk] - 1u);
            }
            for (const uint16_t blk : e.blocks) owner[blk] = mark;
            e.text.resize(len);
            e.first = first;
            e.len = len;
            e.valid = true;
            ++live;
            e.used = ++clock;
            return &e;
        }
        // For a nonzero link this means link > last_usable.
        if (link - 1u >= last_usable) break;
        block = link;
    }
    e.blocks.clear();
    return nullptr;
}

}  // namespace vex
