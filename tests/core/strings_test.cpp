/*
 * Checks how strings are laid out in six-byte descriptors and in a heap of linked eight-byte
 * blocks. Most tests run a short program and then read the descriptors, links and hint straight
 * from the runtime; others write chains or call the build functions directly on a loaded runtime.
 * A text of up to three characters sits in its descriptor. A longer one is spread over blocks,
 * each with a two-byte link and six characters, where 0xFFFF ends the chain and 0 marks a free
 * block.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/image_builder.h"
#include "runtime/core/operands.h"
#include "runtime/core/strings.h"

namespace vex::test {
namespace {

uint16_t length_of(const uint8_t* desc) { return static_cast<uint16_t>(desc[1] << 8 | desc[2]); }
// Meaningful only for texts of four characters or more; in a shorter one these bytes hold the
// text.
uint16_t block_of(const uint8_t* desc) { return static_cast<uint16_t>(desc[4] << 8 | desc[5]); }
// The link is stored high byte first, in front of the block's six characters.
uint16_t link_of(const Runtime& rt, uint16_t block) {
    return static_cast<uint16_t>(rt.heap[block * 8] << 8 | rt.heap[block * 8 + 1]);
}

// Text number i goes to variable targets[i], in order, so naming a variable twice makes the later
// text replace the earlier one. Constants count from 1, hence i + 1 in the loop, and there must be
// a text for each target.
Image assign_constants(std::vector<std::string> texts, std::vector<uint16_t> targets) {
    Image image;
    image.string_consts = texts;
    for (size_t i = 0; i < targets.size(); ++i) {
        image.code.op(61).value(kStringConst, static_cast<uint16_t>(i + 1)).value(kStringVar, targets[i]);
    }
    image.code.op(0);
    return image;
}

TEST(StringHeap, ShortStringsStayInTheDescriptorLongOnesChainBlocks) {
    InProcessRun run{assign_constants({"ABC", "ABCD", "ABCDEFGHIJKLM"}, {1, 2, 3})};
    const uint8_t* s1 = &run.rt.strings[6];
    EXPECT_EQ(length_of(s1), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s1 + 3), 3), "ABC");
    const uint8_t* s2 = &run.rt.strings[12];
    // The three-character string took no block, so the first chain starts at block 0.
    EXPECT_EQ(block_of(s2), 0);
    EXPECT_EQ(link_of(run.rt, 0), 0xFFFF);
    const uint8_t* s3 = &run.rt.strings[18];
    EXPECT_EQ(block_of(s3), 1);
    EXPECT_EQ(link_of(run.rt, 1), 2);
    EXPECT_EQ(link_of(run.rt, 2), 3);
    EXPECT_EQ(link_of(run.rt, 3), 0xFFFF);
    // 13 = 6 + 6 + 1, so the last character stands alone in block 3, right behind the two link
    // bytes.
    EXPECT_EQ(run.rt.heap[3 * 8 + 2], 'M');
    EXPECT_EQ(run.rt.heap_hint, 4u);
}

TEST(StringHeap, ReassignmentReleasesOldBlocksAndLowersTheHint) {
    // s1 = 13 chars (blocks 0-2), s2 = 4 chars (block 3), s1 = 7 chars: reuses 0 and 1.
    InProcessRun run{assign_constants({"ABCDEFGHIJKLM", "WXYZ", "1234567"}, {1, 2, 1})};
    const uint8_t* s1 = &run.rt.strings[6];
    EXPECT_EQ(length_of(s1), 7);
    EXPECT_EQ(block_of(s1), 0);
    EXPECT_EQ(link_of(run.rt, 0), 1);
    EXPECT_EQ(link_of(run.rt, 1), 0xFFFF);
    // Seven characters need two of the three old blocks; the third is left with the free mark, and
    // the hint points at it and not at block 4 beyond the other string.
    EXPECT_EQ(link_of(run.rt, 2), 0x0000);
    EXPECT_EQ(run.rt.heap_hint, 2u);
    StrBuf text;
    read_descriptor(run.rt, s1, true, text);
    EXPECT_EQ(text.view(), "1234567");
}

TEST(StringHeap, AppendFillsTheLastBlockFirst) {
    // temporary 0 = "ABCD" + "XYZ": seven characters in two blocks.
    Image image;
    image.string_consts = {"ABCD", "XYZ"};
    image.code.op(61).block().record(43, 0, 0).operand(kStringConst, 1).operand(kStringConst, 2).end_block()
        .operand(kStringTemp, 0).value(kStringVar, 1).op(0);
    InProcessRun run{image};
    // The temporary keeps its chain after the assignment to variable 1, so it can be examined
    // here. "ABCD" leaves two bytes in its block: X and Y go there, and Z opens the second block.
    const uint8_t* temp = &run.rt.string_temps[0];
    EXPECT_EQ(length_of(temp), 7);
    const uint16_t first = block_of(temp);
    const uint16_t second = link_of(run.rt, first);
    EXPECT_NE(second, 0xFFFF);
    EXPECT_EQ(link_of(run.rt, second), 0xFFFF);
    StrBuf text;
    read_descriptor(run.rt, temp, true, text);
    EXPECT_EQ(text.view(), "ABCDXYZ");
}

// The whole text is stored, in 500 blocks; only a read with the cap switched on stops at 2048.
TEST(StringHeap, VariablesReadBackAtMost2048Characters) {
    InProcessRun run{assign_constants({std::string(3000, 'q')}, {1})};
    StrBuf text;
    read_descriptor(run.rt, &run.rt.strings[6], true, text);
    EXPECT_EQ(text.len, 2048u);
    read_descriptor(run.rt, &run.rt.strings[6], false, text);
    EXPECT_EQ(text.len, 3000u);
}

TEST(StringHeap, FullHeapErrorsForVariables) {
    // 1000 bytes free: a 500-byte heap; blocks 0 to 60 lie below the 16-byte reserve.
    InProcessRun exact{assign_constants({std::string(366, 'a')}, {1}), "", 1000};
    EXPECT_EQ(exact.result.exit_status, 0);
    // A further block of a chain would lie in the reserve: 242.
    InProcessRun longer{assign_constants({std::string(367, 'a')}, {1}), "", 1000};
    EXPECT_EQ(longer.result.error_code, 242);
    // No free block left for the first block of a new string: 243.
    InProcessRun full{assign_constants({std::string(366, 'a'), "ABCD"}, {1, 2}), "", 1000};
    EXPECT_EQ(full.result.error_code, 243);
}

// Positions count from 1. The replaced text keeps its length, so the source is cut to whatever
// fits.
struct ReplaceCase {
    const char* text;
    double start, count;
    const char* source;
    const char* expected;
};

// The number replaced is the smallest of the count, the source's length and what is left of the
// text: start 4 in "ABCDE" leaves two places, so "XYZ" gives "ABCXY". A start past the end changes
// nothing, and a start of 0 acts like 1.
TEST(StringHeap, SubstringReplacement) {
    const ReplaceCase cases[] = {
        {"ABCDE", 2, 2, "XY", "AXYDE"}, {"ABCDE", 6, 2, "XY", "ABCDE"}, {"ABCDE", 4, 9, "XYZ", "ABCXY"},
        {"ABCDE", 1, 9, "X", "XBCDE"},  {"ABCDE", 0, 1, "X", "XBCDE"},
    };
    for (const auto& c : cases) {
        Image image;
        image.string_consts = {c.text, c.source};
        image.real_consts = {c.start, c.count};
        image.code.op(61).value(kStringConst, 1).value(kStringVar, 1);
        image.code.op(61).value(kStringConst, 2).block().end_block().operand(kFunction, 104).operand(kStringVar, 1)
            .operand(kRealConst, 0).operand(kRealConst, 1);
        image.code.op(0);
        InProcessRun run{image};
        StrBuf text;
        read_descriptor(run.rt, &run.rt.strings[6], true, text);
        EXPECT_EQ(text.view(), c.expected) << c.text << " " << c.start << " " << c.count;
    }
}

TEST(StringHeap, StringsAreByteStringsWithNul) {
    // The length 7 must be passed along: built from the literal alone, the string would end at the
    // first zero byte and be just "A".
    InProcessRun run{assign_constants({std::string("A\0B\0C\0D", 7)}, {1})};
    StrBuf text;
    read_descriptor(run.rt, &run.rt.strings[6], true, text);
    EXPECT_EQ(std::string(text.view()), std::string("A\0B\0C\0D", 7));
}

TEST(StringHeap, RealConstantAsStringIs600) {
    Image image;
    image.string_consts = {"A"};
    image.real_consts = {1};
    // The second operand is a number where the addition needs text; it is refused and not
    // converted to "1".
    image.code.op(61).block().record(43, 0, 0).operand(kStringConst, 1).operand(kRealConst, 0).end_block()
        .operand(kStringTemp, 0).value(kStringVar, 1).op(0);
    InProcessRun run{image};
    EXPECT_EQ(run.result.error_code, 600);
}

// Chains written straight into the heap of a loaded runtime: intact ones and
// damaged ones, as a string parameter's caller can leave behind when the
// procedure stores into the parameter and its old blocks are reused.
struct HandMadeChains {
    // The program ends at once, which gives a loaded runtime whose heap and descriptors the test
    // can fill by hand.
    InProcessRun run{[] { Image im; im.code.op(0); return im; }()};

    // Links the blocks in the order given and the last one to tail. Text beyond six characters per
    // block is cut off, so three blocks hold only the first 18.
    void chain(const std::vector<uint16_t>& blocks, const std::string& text, uint16_t tail = 0xFFFF) {
        for (size_t i = 0; i < blocks.size(); ++i) {
            uint8_t* b = &run.rt.heap[blocks[i] * 8u];
            const uint16_t link = i + 1 < blocks.size() ? blocks[i + 1] : tail;
            b[0] = static_cast<uint8_t>(link >> 8);
            b[1] = static_cast<uint8_t>(link);
            // Bytes past the text become '#', so a read that goes too far shows up in the result.
            for (size_t k = 0; k < 6; ++k) b[2 + k] = i * 6 + k < text.size() ? text[i * 6 + k] : '#';
        }
    }
    // Writes the length and first block without comparing them with the chain, which lets a test
    // claim more characters than exist. The pointer leads into the runtime's own table, so a
    // second call for the same variable rewrites what the first one returned.
    uint8_t* descriptor(uint16_t var, uint16_t len, uint16_t first) {
        uint8_t* d = &run.rt.strings[var * 6u];
        const uint8_t bytes[6] = {0, static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len), 0,
                                  static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first)};
        std::memcpy(d, bytes, 6);
        return d;
    }
};

TEST(StringHeap, PartialReadsGiveTheSliceOfTheWholeText) {
    HandMadeChains h;
    const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40 characters, 7 blocks
    // The blocks are out of order on purpose: a reader that took neighbouring blocks and ignored
    // the links would return the wrong text.
    h.chain({5, 2, 9, 3, 11, 7, 1}, text);
    h.chain({20, 21, 22}, text);                   // a 40-character descriptor over 3 blocks
    h.chain({30, 31}, text, 0x0000);               // ends at a free link
    // The first block that starts inside the last 16 bytes. In a 500-byte heap this would be 484 /
    // 8 + 1 = 61.
    const uint16_t reserve = static_cast<uint16_t>((h.run.rt.heap.size() - 16) / 8 + 1);
    h.chain({40, 41, 42}, text, reserve);          // links into the reserve
    // Only the descriptor's length ends this walk: 15 characters read the block two and a half
    // times and give "ABCDEFABCDEFABC".
    h.chain({50}, text, 50);                       // links to itself
    const std::string q(3000, 'q');
    std::vector<uint16_t> long_blocks;
    for (uint16_t b = 100; b < 600; ++b) long_blocks.push_back(b);
    h.chain(long_blocks, q);
    const struct {
        uint8_t* desc;
        bool capped;
        std::string expected;
    } cases[] = {
        {h.descriptor(1, 40, 5), true, text},
        {h.descriptor(2, 37, 5), true, text.substr(0, 37)},
        {h.descriptor(3, 40, 20), true, text.substr(0, 18)},
        {h.descriptor(4, 40, 30), true, text.substr(0, 12)},
        {h.descriptor(5, 40, 40), true, text.substr(0, 18)},
        {h.descriptor(6, 15, 50), true, "ABCDEFABCDEFABC"},
        {h.descriptor(7, 40, reserve), true, ""},
        {h.descriptor(8, 3000, 100), true, q.substr(0, 2048)},
        {h.descriptor(8, 3000, 100), false, q},
    };
    // The values lie around the ends of a block, of a three-block chain, of the 40-character text
    // and of the cap.
    const uint32_t reaches[] = {0, 1, 5, 6, 7, 17, 18, 19, 40, 41, 2048, 5000, UINT32_MAX};
    for (const auto& c : cases) {
        StrBuf whole;
        read_descriptor(h.run.rt, c.desc, c.capped, whole);
        EXPECT_EQ(std::string(whole.view()), c.expected);
        // For a broken chain this is the number of characters that can be read, 18 and not the 40
        // in the descriptor.
        EXPECT_EQ(read_length(h.run.rt, c.desc, c.capped), c.expected.size());
        const uint32_t size = static_cast<uint32_t>(c.expected.size());
        // Long texts are sampled at every seventh start to keep the number of combinations down.
        // Starts up to 45 also cover reads that begin past the 40 characters.
        for (uint32_t from = 0; from <= 45; from += (size > 100 ? 7 : 1)) {
            for (uint32_t to : {from, from + 1, from + 5, from + 6, from + 13, 45u, 3500u, UINT32_MAX}) {
                for (uint32_t reach : reaches) {
                    StrBuf part;
                    // The result tells how far the text is known to go, which can be further than
                    // what was copied: with 40 characters, a read from 5 to 10 with reach 18
                    // copies five and returns 18.
                    const uint32_t known = read_descriptor_part(h.run.rt, c.desc, c.capped, from, to, reach, part);
                    const uint32_t end = std::min(to, size);
                    // substr() throws for a start beyond the end, so such reads are expected to be
                    // empty without calling it.
                    const std::string slice = from < end ? c.expected.substr(from, end - from) : "";
                    ASSERT_EQ(std::string(part.view()), slice) << from << ".." << to << " reach " << reach;
                    ASSERT_EQ(known, std::min(size, std::max(reach, to))) << from << ".." << to << " reach " << reach;
                }
            }
        }
    }
}

TEST(StringHeap, ConcatenationLaysOutTheHeapAsCopyThenAppend) {
    // Some blocks taken first, so that the chains are not contiguous.
    const auto fragmented = [] {
        Image im;
        im.string_consts = {"ABCDEFGHIJKLM", "WXYZ", "0123456789"};
        im.code.op(61).value(kStringConst, 1).value(kStringVar, 1).op(61).value(kStringConst, 2).value(kStringVar, 2);
        // Variable 1 shrinks from blocks 0 to 2 to blocks 0 and 1, so the next free blocks are 2
        // and then 4, with block 3 still in use between them.
        im.code.op(61).value(kStringConst, 3).value(kStringVar, 1).op(0);
        return im;
    };
    // The lengths lie around the step from descriptor to chain, 3 to 4, and around full blocks, 6
    // and 12; sums such as 1 + 3 cross that step during the append.
    const size_t lengths[] = {0, 1, 3, 4, 5, 6, 7, 11, 12, 13, 40};
    for (const size_t a : lengths) {
        for (const size_t b : lengths) {
            const std::string left(a, 'l'), right(b, 'r');
            // Two equal starting heaps, one for the joined build and one for the two steps, so any
            // difference comes from the builds.
            InProcessRun joined{fragmented()}, stepwise{fragmented()};
            build_concatenation(joined.rt, 3, reinterpret_cast<const uint8_t*>(left.data()), left.size(),
                                reinterpret_cast<const uint8_t*>(right.data()), right.size());
            // The second argument is 0 for the copy that starts temporary 3 and 1 for the append
            // to it; the copy has to come first.
            build_temporary(stepwise.rt, 0, 3, reinterpret_cast<const uint8_t*>(left.data()), left.size());
            build_temporary(stepwise.rt, 1, 3, reinterpret_cast<const uint8_t*>(right.data()), right.size());
            // Comparing whole heaps also catches a stray write outside the chain, which reading
            // the text back would miss.
            EXPECT_EQ(joined.rt.heap, stepwise.rt.heap) << a << " + " << b;
            EXPECT_EQ(joined.rt.string_temps, stepwise.rt.string_temps) << a << " + " << b;
            EXPECT_EQ(joined.rt.heap_hint, stepwise.rt.heap_hint) << a << " + " << b;
            StrBuf text;
            read_descriptor(joined.rt, &joined.rt.string_temps[18], true, text);
            EXPECT_EQ(std::string(text.view()), left + right);
        }
    }
}

}  // namespace
}  // namespace vex::test
