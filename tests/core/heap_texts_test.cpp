// Long strings' texts are kept beside the heap for fast rereads. Whatever
// writes the heap, a read must give what the blocks hold now: these tests
// drive every writer of the heap between reads, and check each read against
// a plain walk of the heap's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "core/image_builder.h"
#include "runtime/core/strings.h"

namespace vex::test {
namespace {

// A string's text read straight from the heap's bytes: six characters a
// block in chain order, cut at the descriptor's length, ending early after
// a block whose link is free (0) or leads past the usable blocks.
std::string walked(const Runtime& rt, const uint8_t* desc, bool capped) {
    const uint32_t stored = static_cast<uint32_t>(desc[1] << 8 | desc[2]);
    const uint32_t len = capped ? std::min<uint32_t>(stored, 2048) : stored;
    if (stored <= 3) return std::string(reinterpret_cast<const char*>(desc + 3), len);
    const uint32_t last = static_cast<uint32_t>((rt.heap.size() - 16) / 8);
    uint32_t block = static_cast<uint32_t>(desc[4] << 8 | desc[5]);
    std::string out;
    if (block > last || len == 0) return out;
    for (;;) {
        out.append(reinterpret_cast<const char*>(&rt.heap[block * 8 + 2]), 6);
        if (out.size() >= len) return out.substr(0, len);
        const uint32_t link = static_cast<uint32_t>(rt.heap[block * 8] << 8 | rt.heap[block * 8 + 1]);
        if (link == 0 || link > last) return out;
        block = link;
    }
}

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

struct Heap {
    InProcessRun run{[] {
        Image im;
        im.code.op(0);
        return im;
    }()};
    Runtime& rt = run.rt;

    uint8_t* var(uint16_t i) { return &rt.strings[i * 6u]; }
    void assign(uint16_t i, const std::string& text) { assign_string_var(rt, kStringVar, i, bytes(text), text.size()); }

    // Reads the descriptor twice (the second read may come from a kept text),
    // whole and its length, and checks both against the heap's bytes.
    void check(const uint8_t* desc, const std::string& what) {
        for (const bool capped : {true, false}) {
            const std::string expected = walked(rt, desc, capped);
            for (int round = 0; round < 2; ++round) {
                StrBuf text;
                read_descriptor(rt, desc, capped, text);
                ASSERT_EQ(std::string(text.view()), expected) << what << " read " << round;
                ASSERT_EQ(read_length(rt, desc, capped), expected.size()) << what << " length " << round;
            }
        }
    }
};

TEST(HeapTexts, ReleasedBlocksOfAKeptChainReadAsTheHeapHoldsThem) {
    // v1 and v2 share one chain, as a string parameter and its argument do.
    Heap h;
    const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    h.assign(1, thirty);
    std::memcpy(h.var(2), h.var(1), 6);
    h.check(h.var(2), "shared");
    // Storing into v1 frees the chain; v2 still names it: its first block is
    // free now, so v2 reads six characters.
    h.assign(1, "");
    h.check(h.var(2), "released");
    EXPECT_EQ(read_length(h.rt, h.var(2), true), 6u);
    // The blocks are taken again by the next store.
    h.assign(3, std::string(30, 'n'));
    h.check(h.var(2), "taken again");
}

TEST(HeapTexts, ABlockReleasedInsideAKeptChainEndsIt) {
    // A descriptor that starts in the middle of v1's chain releases only the
    // blocks from there; v1's read ends after its third block.
    Heap h;
    h.assign(1, std::string(30, 'a'));
    h.check(h.var(1), "whole");
    const uint8_t* v1 = h.var(1);
    uint32_t third = static_cast<uint32_t>(v1[4] << 8 | v1[5]);
    for (int i = 0; i < 2; ++i) third = static_cast<uint32_t>(h.rt.heap[third * 8] << 8 | h.rt.heap[third * 8 + 1]);
    const uint8_t tail[6] = {0, 0, 12, 0, static_cast<uint8_t>(third >> 8), static_cast<uint8_t>(third)};
    std::memcpy(h.var(2), tail, 6);
    release_descriptor(h.rt, h.var(2), true);
    h.check(h.var(1), "cut");
    EXPECT_EQ(read_length(h.rt, h.var(1), true), 18u);
}

TEST(HeapTexts, AChainEndingInAFreeBlockSeesTheNextStoreIntoIt) {
    // v1's last block is freed through another descriptor; a read gives it
    // whole (the length ends the walk before the link), and the next store
    // writes that block without releasing anything of v1.
    Heap h;
    h.assign(1, std::string(30, 'a'));
    const uint8_t* v1 = h.var(1);
    uint32_t last = static_cast<uint32_t>(v1[4] << 8 | v1[5]);
    for (int i = 0; i < 4; ++i) last = static_cast<uint32_t>(h.rt.heap[last * 8] << 8 | h.rt.heap[last * 8 + 1]);
    const uint8_t tail[6] = {0, 0, 6, 0, static_cast<uint8_t>(last >> 8), static_cast<uint8_t>(last)};
    std::memcpy(h.var(2), tail, 6);
    release_descriptor(h.rt, h.var(2), true);
    h.check(h.var(1), "last block free");
    h.assign(3, "ZZZZZZZZ");
    h.check(h.var(1), "last block taken");
    StrBuf text;
    read_descriptor(h.rt, h.var(1), true, text);
    EXPECT_EQ(std::string(text.view()), std::string(24, 'a') + "ZZZZZZ");
}

TEST(HeapTexts, AnAppendThroughACrossingChainRewritesIt) {
    // Temporary 0's chain runs into v1's second and third blocks (as when its
    // own blocks were freed and taken again by v1): appending fills the third
    // block's free places, then links it to a new block.
    Heap h;
    h.assign(1, std::string(30, 'a'));
    const uint8_t* v1 = h.var(1);
    const uint32_t first = static_cast<uint32_t>(v1[4] << 8 | v1[5]);
    const uint32_t second = static_cast<uint32_t>(h.rt.heap[first * 8] << 8 | h.rt.heap[first * 8 + 1]);
    const uint8_t crossing[6] = {0, 0, 10, 0, static_cast<uint8_t>(second >> 8), static_cast<uint8_t>(second)};
    std::memcpy(&h.rt.string_temps[0], crossing, 6);
    h.check(v1, "before");
    build_temporary(h.rt, 1, 0, bytes("xy"), 2);
    h.check(v1, "filled");
    StrBuf text;
    read_descriptor(h.rt, v1, true, text);
    EXPECT_EQ(std::string(text.view()), std::string(16, 'a') + "xy" + std::string(12, 'a'));
    build_temporary(h.rt, 1, 0, bytes("bcd"), 3);
    h.check(v1, "linked on");
    EXPECT_EQ(read_length(h.rt, v1, true), 24u);
}

// Every writer of the heap, in a long random mix with shared descriptors
// (which leave chains crossing each other, as stale parameters do): string
// variables and elements stored and released, temporaries copied, appended
// and concatenated, and after each step every string read back.
TEST(HeapTexts, EveryWriterBetweenRereads) {
    Heap h;
    std::mt19937 random(19);
    const uint32_t lengths[] = {0, 3, 4, 7, 12, 24, 25, 29, 30, 31, 36, 60, 97, 200};
    const auto text = [&] {
        std::string s(lengths[random() % std::size(lengths)], ' ');
        for (char& c : s) c = static_cast<char>('A' + random() % 26);
        return s;
    };
    constexpr uint16_t kVars = 8, kTemps = 4;
    constexpr uint32_t kElements = 600;  // descriptors of string elements: six bytes each in the arena
    const auto element = [&](uint32_t i) { return &h.rt.arena[kElements + i * 6]; };
    const auto temp = [&](uint32_t i) { return &h.rt.string_temps[i * 6]; };
    const auto read = [&](const uint8_t* desc) {
        StrBuf t;
        read_descriptor(h.rt, desc, true, t);
        return std::string(t.view());
    };
    for (int step = 0; step < 4000; ++step) {
        const uint16_t i = static_cast<uint16_t>(1 + random() % kVars), j = static_cast<uint16_t>(1 + random() % kVars);
        const uint16_t t = static_cast<uint16_t>(random() % kTemps);
        const uint32_t e = random() % 4;
        std::string s = text();
        switch (random() % 10) {
        case 0: h.assign(i, s); break;
        case 1: h.assign(i, ""); break;
        case 2: release_descriptor(h.rt, h.var(i), true); break;
        case 3: std::memcpy(h.var(i), h.var(j), 6); break;
        case 4: assign_string_element(h.rt, kElements + e * 6, bytes(s), s.size()); break;
        case 5: build_temporary(h.rt, 0, t, bytes(s), s.size()); break;
        case 6: build_temporary(h.rt, 1, t, bytes(s), s.size()); break;
        case 7: {
            const std::string left = read(h.var(j));
            build_concatenation(h.rt, t, bytes(left), left.size(), bytes(s), s.size());
            break;
        }
        case 8: {
            const std::string whole = read(temp(t));
            h.assign(i, whole);
            break;
        }
        default: {
            const std::string whole = read(h.var(j));
            assign_string_element(h.rt, kElements + e * 6, bytes(whole), whole.size());
            break;
        }
        }
        const std::string at = "step " + std::to_string(step);
        for (uint16_t v = 1; v <= kVars; ++v) h.check(h.var(v), at + " variable " + std::to_string(v));
        for (uint32_t k = 0; k < 4; ++k) h.check(element(k), at + " element " + std::to_string(k));
        for (uint32_t k = 0; k < kTemps; ++k) h.check(temp(k), at + " temporary " + std::to_string(k));
        // A part of a long variable, read as left and mid read it.
        const uint8_t* v = h.var(i);
        const std::string expected = walked(h.rt, v, true);
        const uint32_t from = static_cast<uint32_t>(random() % 70), to = from + static_cast<uint32_t>(random() % 20);
        StrBuf part;
        const uint32_t known = read_descriptor_part(h.rt, v, true, from, to, 0, part);
        const uint32_t end = std::min<uint32_t>(to, static_cast<uint32_t>(expected.size()));
        ASSERT_EQ(std::string(part.view()), from < end ? expected.substr(from, end - from) : "") << at;
        ASSERT_EQ(known, std::min<uint32_t>(to, static_cast<uint32_t>(expected.size()))) << at;
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace vex::test
