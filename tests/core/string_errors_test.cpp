// Every error of the string heap and the string tables, each reached by a program.
#include <gtest/gtest.h>

#include "core/image_builder.h"
#include "runtime/core/operands.h"

namespace vex::test {
namespace {

// One faulty program and the error it must end with. The function only adds constants and
// statements to an empty image; the test itself appends the end of the program.
struct ErrorCase {
    const char* what;
    uint16_t code;
    std::function<void(Image&)> program;
    uint32_t free_memory = 600000;
    const char* before = "";  // printed before the error line
};

// Assigns a constant to a string slot. String constants count from 1, and neither number is
// checked here, so a case can aim beyond a table on purpose.
void let_string(Code& c, uint16_t constant, uint8_t kind, uint16_t index) {
    c.op(61).value(kStringConst, constant).value(kind, index);
}

// 1000 bytes free: a 500-byte heap, blocks 0 to 60 usable.
constexpr uint32_t kSmallHeap = 1000;

TEST(StringErrors, EachCodeIsReached) {
    const std::vector<ErrorCase> cases = {
        {"store into a variable beyond the table", 511,
         [](Image& im) { im.string_consts = {"A"}; let_string(im.code, 1, kStringVar, 300); }},
        {"read a variable beyond the table", 516,
         [](Image& im) { im.code.op(61).value(kStringVar, 300).value(kStringVar, 1); }},
        {"read a temporary beyond the temporaries", 515,
         [](Image& im) { im.code.op(61).value(kStringTemp, 200).value(kStringVar, 1); }},
        {"read a constant beyond the table", 522,
         [](Image& im) { im.string_consts = {"A"}; let_string(im.code, 9, kStringVar, 1); }},
        {"build into a temporary beyond the temporaries", 513,
         [](Image& im) {
             // The sum of two valid constants is fine; only its destination, temporary 200, lies
             // out of range.
             im.string_consts = {"A", "B"};
             im.code.op(61).block().record(43, 0, 200).operand(kStringConst, 1).operand(kStringConst, 2).end_block()
                 .operand(kStringTemp, 200).value(kStringVar, 1);
         }},
        {"build from a variable beyond the table", 514,
         [](Image& im) {
             // Here the destination is valid and the left operand is not, which has to give a
             // different code from a bad destination.
             im.string_consts = {"B"};
             im.code.op(61).block().record(43, 0, 0).operand(kStringVar, 300).operand(kStringConst, 1).end_block()
                 .operand(kStringTemp, 0).value(kStringVar, 1);
         }},
        {"element store finds no free block", 241,
         [](Image& im) {
             // One block holds six characters, so 360 of them take 60 blocks. The last text needs
             // three blocks for its 13 characters while only block 0 is free.
             im.string_consts = {"ABCDEF", std::string(360, 'x'), "", "ABCDEFGHIJKLM"};
             im.real_consts = {2};
             let_string(im.code, 1, kStringVar, 1);  // block 0
             let_string(im.code, 2, kStringVar, 2);  // blocks 1 to 60
             let_string(im.code, 3, kStringVar, 1);  // block 0 free again, the hint on it
             im.code.op(207).operand(kStringElem, 0).byte(1).value(kRealConst, 0);
             im.int_consts = {0};
             im.code.op(61).value(kStringConst, 4).block().end_block().operand(kStringElem, 0).byte(1)
                 .operand(kIntConst, 0);
         },
         kSmallHeap},
        {"element store with the hint in the reserve", 241,
         [](Image& im) {
             // 366 characters fill all 61 usable blocks, which leaves the hint past the last of
             // them before the element store begins. This path prints a message ahead of the error
             // line.
             im.string_consts = {std::string(366, 'x'), "ABCD"};
             im.real_consts = {2};
             im.int_consts = {0};
             let_string(im.code, 1, kStringVar, 1);  // every usable block
             im.code.op(207).operand(kStringElem, 0).byte(1).value(kRealConst, 0);
             im.code.op(61).value(kStringConst, 2).block().end_block().operand(kStringElem, 0).byte(1)
                 .operand(kIntConst, 0);
         },
         kSmallHeap, "svdatap error...\n Waiting for input... "},
        {"element chain runs into the reserve", 525,
         [](Image& im) {
             // One character more than 61 blocks can hold: blocks 0 to 60 take 366 and the chain
             // would go on into block 61. That block starts at byte 488, past 500 - 16 = 484.
             im.string_consts = {std::string(367, 'x')};
             im.real_consts = {2};
             im.int_consts = {0};
             im.code.op(207).operand(kStringElem, 0).byte(1).value(kRealConst, 0);
             im.code.op(61).value(kStringConst, 1).block().end_block().operand(kStringElem, 0).byte(1)
                 .operand(kIntConst, 0);
         },
         kSmallHeap},
        {"append finds no free block", 244,
         [](Image& im) {
             // Block 0 is the only free one. It takes "ABCD" and two of the twenty characters, and
             // the other 18 find no block.
             im.string_consts = {"ABCDEF", std::string(360, 'x'), "", "ABCD", std::string(20, 'y')};
             let_string(im.code, 1, kStringVar, 1);
             let_string(im.code, 2, kStringVar, 2);
             let_string(im.code, 3, kStringVar, 1);
             im.code.op(61).block().record(43, 0, 0).operand(kStringConst, 4).operand(kStringConst, 5).end_block()
                 .operand(kStringTemp, 0).value(kStringVar, 3);
         },
         kSmallHeap},
        {"append chain runs into the reserve", 245,
         [](Image& im) {
             // The append first fills the two bytes left in block 0, then blocks 1 to 60 with 360
             // characters. The remaining 38 would need block 61, in the reserve.
             im.string_consts = {"ABCD", std::string(400, 'y')};
             im.code.op(61).block().record(43, 0, 0).operand(kStringConst, 1).operand(kStringConst, 2).end_block()
                 .operand(kStringTemp, 0).value(kStringVar, 3);
         },
         kSmallHeap},
    };
    for (const ErrorCase& c : cases) {
        Image image;
        c.program(image);
        image.code.op(0);
        InProcessRun run{image, "kk", c.free_memory};
        EXPECT_EQ(run.result.error_code, c.code) << c.what << "\n" << run.out();
        // Finding the text at position 0 makes this a test of how the output begins; an empty text
        // matches any output.
        EXPECT_EQ(run.out().rfind(c.before, 0), 0u) << c.what << "\n" << run.out();
        // The words and spaces around the number make sure that the whole code is matched, not a
        // part of a longer number.
        EXPECT_NE(run.out().find(" runtime error " + std::to_string(c.code) + " at "), std::string::npos) << c.what;
    }
}

}  // namespace
}  // namespace vex::test
