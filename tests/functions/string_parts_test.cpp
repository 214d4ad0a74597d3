// The part, length and character-code functions read a string variable,
// temporary or constant only as far as their result needs. Whatever the
// string's chain looks like, intact or damaged, and whatever the counts are,
// each result must equal the function applied to the whole text a read gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "functions/program_run.h"
#include "runtime/core/operands.h"
#include "runtime/functions/string_functions.h"

namespace vex::test {
namespace {

using functions::left_part;
using functions::middle_part;
using functions::right_part;

// Builds strings by hand in a real runtime's memory, so that chains can be made too short or badly
// ended, then runs the functions through their operand bytes as a program would.
struct Strings {
    ProgramRun run{"    end\n"};

    // Lays text over the given heap blocks, 8 bytes each: a link with the high byte first, then
    // six characters. Places past the text hold '#', so a read that goes too far shows up in the
    // result.
    void chain(const std::vector<uint16_t>& blocks, const std::string& text, uint16_t tail = 0xFFFF) {
        for (size_t i = 0; i < blocks.size(); ++i) {
            uint8_t* b = &run.rt.heap[blocks[i] * 8u];
            const uint16_t link = i + 1 < blocks.size() ? blocks[i + 1] : tail;
            b[0] = static_cast<uint8_t>(link >> 8);
            b[1] = static_cast<uint8_t>(link);
            for (size_t k = 0; k < 6; ++k) b[2 + k] = i * 6 + k < text.size() ? text[i * 6 + k] : '#';
        }
    }
    // Bytes 1 and 2 hold the length and bytes 4 and 5 the first block, high byte first. A text of
    // up to 3 characters lies in bytes 3 to 5 instead, over the block number, so inline_text must
    // supply len characters.
    void descriptor(uint8_t* d, uint16_t len, uint16_t first, const char* inline_text = "") {
        const uint8_t bytes[6] = {0, static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len), 0,
                                  static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first)};
        std::memcpy(d, bytes, 6);
        if (len <= 3) std::memcpy(d + 3, inline_text, len);
    }
    // The text becomes constant 1: the table starts with six zero bytes as entry 0, and the entry
    // after it gives pool offset 0 and the length in its last two bytes.
    void constant(const std::string& text) {
        run.rt.string_pool.assign(text.begin(), text.end());
        run.rt.string_pool.push_back(0);
        const uint8_t entry[6] = {0, 0, 0, 0, static_cast<uint8_t>(text.size() >> 8), static_cast<uint8_t>(text.size())};
        run.rt.string_consts.assign(6, 0);
        run.rt.string_consts.insert(run.rt.string_consts.end(), entry, entry + 6);
    }
    // The whole text a read of the operand gives: what every result is checked against.
    std::string whole(Operand op) {
        StrBuf text;
        fetch_string(run.rt, op, text);
        return std::string(text.view());
    }
    // Calls a function on the operand and real temporaries 0 and 1 as its counts.
    std::string call(double (*fn)(Runtime&, StrBuf*), Operand op, int counts, double* number = nullptr) {
        // An operand takes three bytes: its kind, then its index with the high byte first.
        std::vector<uint8_t> code = {op.kind, static_cast<uint8_t>(op.index >> 8), static_cast<uint8_t>(op.index)};
        for (int i = 0; i < counts; ++i) code.insert(code.end(), {kRealTemp, 0, static_cast<uint8_t>(i)});
        std::copy(code.begin(), code.end(), run.rt.code.begin() + 100);
        run.rt.pc = 100;
        StrBuf out;
        const double v = fn(run.rt, &out);
        // The function must consume exactly its own operands, three bytes for the string and three
        // for each count, or the next instruction would be read from the wrong place.
        EXPECT_EQ(run.rt.pc, 103 + 3 * counts);
        if (number) *number = v;
        return std::string(out.view());
    }
};

TEST(StringParts, PlainStringsGiveTheResultsOfTheWholeText) {
    Strings s;
    Runtime& rt = s.run.rt;
    const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40 characters
    // Seven blocks hold 42 characters, so the last two are filler. The block numbers are out of
    // order, so only following the links gives the text.
    s.chain({5, 2, 9, 3, 11, 7, 1}, text);
    s.chain({20, 21, 22}, text);      // 3 blocks under a 40-character descriptor
    s.chain({30, 31}, text, 0x0000);  // ends at a free link
    std::vector<uint16_t> long_blocks;
    for (uint16_t b = 100; b < 600; ++b) long_blocks.push_back(b);
    // 500 blocks of six characters make 3000, and the change from x to y at 1000 reveals a part
    // taken from the wrong place.
    s.chain(long_blocks, std::string(1000, 'x') + std::string(2000, 'y'));
    s.descriptor(string_var(rt, kStringVar, 1), 40, 5);
    s.descriptor(string_var(rt, kStringVar, 2), 40, 20);
    s.descriptor(string_var(rt, kStringVar, 3), 40, 30);
    s.descriptor(string_var(rt, kStringVar, 4), 3000, 100);  // read as its first 2048 characters
    s.descriptor(string_var(rt, kStringVar, 5), 3, 0, "xyz");
    s.descriptor(&rt.string_temps[6 * 7], 23, 5);
    s.constant("a constant of some length");
    const Operand operands[] = {{kStringVar, 1}, {kStringVar, 2},  {kStringVar, 3},   {kStringVar, 4},
                                {kStringVar, 5}, {kStringTemp, 7}, {kStringConst, 1}};
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The values cluster around the edges of these strings: 12 and 18 characters for the broken
    // chains, 23 for the temporary, 25 for the constant, 40 for the intact chain and 2048 for the
    // longest read.
    const double counts[] = {nan, -inf, -1e9, -1, 0, 0.5, 1, 1.9, 2.5, 3, 3.5, 4, 11, 12, 12.5, 13.5, 18, 18.5, 19, 22.5,
                             24, 25, 25.5, 26, 39, 40, 40.5, 41, 1000.5, 2047.5, 2048, 2049, 3000, 65535, 65536, 1e9, inf};
    for (const Operand op : operands) {
        // Taken from a full read, so the expected results follow whatever that read makes of a
        // broken chain.
        const std::string whole = s.whole(op);
        StrBuf expected;
        double number = 0;
        s.call(functions::fn_length, op, 0, &number);
        EXPECT_EQ(number, whole.size());
        s.call(functions::fn_char_code, op, 0, &number);
        EXPECT_EQ(number, static_cast<uint8_t>(whole[0]));
        for (const double n : counts) {
            rt.real_temps[0] = n;
            left_part(whole, n, expected);
            ASSERT_EQ(s.call(functions::fn_left_part, op, 1), std::string(expected.view())) << op.index << " " << n;
            right_part(whole, n, expected);
            ASSERT_EQ(s.call(functions::fn_right_part, op, 1), std::string(expected.view())) << op.index << " " << n;
            // Each start meets each count, NaN and the infinities included.
            for (const double count : counts) {
                rt.real_temps[1] = count;
                middle_part(whole, n, count, expected);
                ASSERT_EQ(s.call(functions::fn_middle_part, op, 2), std::string(expected.view()))
                    << op.kind << ":" << op.index << " from " << n << " count " << count;
            }
        }
    }
}

}  // namespace
}  // namespace vex::test
