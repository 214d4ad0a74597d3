/*
 * Runs small hand-assembled programs and checks how the core evaluates one operator record: where
 * the result lands, how wrapping, truncation and comparison come out, and what a failing operation
 * leaves behind. A test fills an Image's code and constant tables, has it loaded and executed,
 * then inspects the Runtime's variables, temporaries or output. The value travels from the
 * temporary into the destination variable, so the record's result number and the operand after the
 * end marker must name the same slot.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/image_builder.h"
#include "runtime/core/operands.h"

namespace vex::test {
namespace {

// let <dst> = (<left> <op> <right>) computed into temporary 0 of the result kind.
Image binary_operation(uint8_t oper, uint8_t mode, Operand left, Operand right, Operand result, Operand dst) {
    Image image;
    // Offsets from the command byte at 0: FF at 1, operator 2, mode 3, result number 4, left
    // operand 5 to 7, right operand 8 to 10, FE at 11. Tests below depend on this layout when they
    // patch byte 4 or expect an error at 11.
    image.code.op(61).block().record(oper, mode, 0).operand(left.kind, left.index).operand(right.kind, right.index)
        .end_block().operand(result.kind, result.index);
    image.code.value(dst.kind, dst.index).op(0);
    return image;
}

struct IntCase {
    uint8_t oper;
    int16_t a, b, expected;
};

// Results stay in 16 bits: 300 * 300 = 90000 wraps to 90000 - 65536 = 24464, and 32767 + 1 to
// -32768. Division drops the fraction, so -7 by 2 gives -3, and the remainder takes the left
// operand's sign. Comparisons give -1 for true and 0 for false.
TEST(Expressions, IntegerModeOperators) {
    const IntCase cases[] = {
        {47, 7, 2, 3},       {47, -7, 2, -3},  {92, -7, 2, -3},    {199, -7, 2, -1}, {199, 7, -2, 1},
        {42, 300, 300, 24464}, {43, 32767, 1, -32768}, {45, -32768, 1, 32767}, {94, 2, 10, 1024},
        {216, 12, 3, 15},    {218, 12, 6, 4},  {60, 1, 2, -1},     {61, 2, 2, -1},   {62, 1, 2, 0},
        {217, 2, 2, -1},     {219, 3, 2, 0},   {220, 3, 2, -1},
    };
    for (const IntCase& c : cases) {
        Image image = binary_operation(c.oper, 1, {kIntConst, 0}, {kIntConst, 1}, {kIntTemp, 0}, {kIntVar, 1});
        image.int_consts = {c.a, c.b};
        InProcessRun run{image};
        EXPECT_EQ(run.result.exit_status, 0) << run.out();
        EXPECT_EQ(run.rt.ints[1], c.expected) << int{c.oper} << " " << c.a << " " << c.b;
    }
}

TEST(Expressions, UnknownOperatorWritesNothing) {
    Image image = binary_operation(99, 1, {kIntConst, 0}, {kIntConst, 0}, {kIntTemp, 0}, {kIntVar, 1});
    image.int_consts = {5};
    InProcessRun run{image};
    EXPECT_EQ(run.rt.ints[1], 0);
}

// Real mode picks an integer or a real result from the operand kinds as they stand.
TEST(Expressions, RealModeResultKindFollowsOperandKinds) {
    {  // integer variable + real constant: real 9.5
        Image image = binary_operation(43, 0, {kIntVar, 2}, {kRealConst, 0}, {kRealTemp, 0}, {kRealVar, 1});
        image.real_consts = {2.5};
        image.int_consts = {7};
        // Drops the code made above, because integer variable 2 must first be set to 7 by a
        // statement of its own; the constant tables stay. The sum is then 7 + 2.5 = 9.5.
        image.code = Code{};
        image.code.op(61).value(kIntConst, 0).value(kIntVar, 2);
        image.code.op(61).block().record(43, 0, 0).operand(kIntVar, 2).operand(kRealConst, 0).end_block()
            .operand(kRealTemp, 0).value(kRealVar, 1).op(0);
        InProcessRun run{image};
        EXPECT_FLOAT_EQ(run.rt.reals[1], 9.5f);
    }
    {  // integer variable + integer constant: integer temporary
        Image image;
        image.int_consts = {7, 2};
        image.code.op(61).value(kIntConst, 0).value(kIntVar, 2);
        image.code.op(61).block().record(43, 0, 3).operand(kIntVar, 2).operand(kIntConst, 1).end_block()
            .operand(kIntTemp, 3).value(kIntVar, 1).op(0);
        InProcessRun run{image};
        EXPECT_EQ(run.rt.ints[1], 9);
        EXPECT_EQ(run.rt.int_temps[3], 9);
    }
    {  // integer variable - integer constant: real result -3.0 (constants are not in the subtract rule)
        Image image;
        image.int_consts = {5, 8};
        image.code.op(61).value(kIntConst, 0).value(kIntVar, 2);
        image.code.op(61).block().record(45, 0, 4).operand(kIntVar, 2).operand(kIntConst, 1).end_block()
            .operand(kRealTemp, 4).value(kRealVar, 1).op(0);
        InProcessRun run{image};
        EXPECT_DOUBLE_EQ(run.rt.real_temps[4], -3.0);
        EXPECT_FLOAT_EQ(run.rt.reals[1], -3.0f);
    }
}

TEST(Expressions, RealModeComparisonOfVariableAndConstant) {
    // FF 3D 00 00 | 03 00 03 | 08 01 54 | FE, result 22 00 00: compares real
    // variable 3 with integer constant 340 and leaves -1 or 0 in integer temporary 0.
    for (float v : {340.0f, 12.0f}) {
        Image image;
        // Operand bytes 01 54 are index 0x154 = 340, so the table needs 341 entries for that index
        // to exist.
        image.int_consts.assign(341, 0);
        image.int_consts[340] = 340;
        image.code.op(61).block().record(0x3D, 0, 0).operand(3, 3).operand(8, 0x154).end_block().operand(0x22, 0)
            .value(kIntVar, 1).op(0);
        platform::Machine machine;
        machine.stdio = std::make_unique<platform::MemoryStdio>();
        Runtime rt(machine);
        // Set real variable 3 through a first assignment from a real constant.
        image.real_consts = {v};
        // The assignment to real variable 3 has to run before the comparison, so its bytes go in
        // front.
        Code code;
        code.op(61).value(kRealConst, 0).value(kRealVar, 3);
        code.b.insert(code.b.end(), image.code.b.begin(), image.code.b.end());
        image.code = code;
        run_program_bytes(rt, image.bytes(), std::nullopt);
        EXPECT_EQ(rt.ints[1], v == 340.0f ? -1 : 0);
    }
}

struct StringCompareCase {
    const char* left;
    const char* right;
    uint8_t oper;
    int16_t expected;
};

// Length decides before content: "B" is less than "AA" although 'B' sorts after 'A'. For equal
// lengths the bytes count as unsigned, so FF (255) is greater than 01; as signed characters it
// would be -1 and the result would flip.
TEST(Expressions, StringComparisonLengthFirstThenUnsignedBytes) {
    const StringCompareCase cases[] = {
        {"B", "AA", 60, -1}, {"AB", "AC", 60, -1}, {"", "", 61, -1},     {"AC", "AB", 62, -1},
        {"A", "A", 220, 0},  {"\xFF", "\x01", 62, -1}, {"ABC", "ABC", 217, -1}, {"ABD", "ABC", 219, 0},
    };
    for (const auto& c : cases) {
        Image image = binary_operation(c.oper, 0, {kStringConst, 1}, {kStringConst, 2}, {kIntTemp, 0}, {kIntVar, 1});
        image.string_consts = {c.left, c.right};
        InProcessRun run{image};
        EXPECT_EQ(run.rt.ints[1], c.expected) << c.left << " " << int{c.oper} << " " << c.right;
    }
}

TEST(Expressions, EmptyBlockYieldsTheResultOperandDirectly) {
    Image image;
    image.int_consts = {0, 0, 0, 0, 0, 5};
    image.code.op(61).value(kIntConst, 5).value(kIntVar, 1).op(0);
    InProcessRun run{image};
    EXPECT_EQ(run.rt.ints[1], 5);
}

TEST(Expressions, UntrappedDivisionByZeroEndsWithErrorLine) {
    Image image = binary_operation(47, 1, {kIntConst, 0}, {kIntConst, 1}, {kIntTemp, 0}, {kIntVar, 1});
    image.int_consts = {1, 0};
    // The one character of input is for the prompt that follows the error line. The process status
    // keeps only the low byte of the code, 1005 - 3 * 256 = 237.
    InProcessRun run{image, "k"};
    EXPECT_EQ(run.result.exit_status, 1005 % 256);
    EXPECT_EQ(run.result.error_code, 1005);
    // The counter stands after the record, on the end marker.
    EXPECT_EQ(run.out(), " runtime error 1005 at 11 \n\n Waiting for input... ");
}

TEST(Expressions, TrappedDivisionByZeroLeavesZeroAndTheCode) {
    for (uint8_t oper : {uint8_t{47}, uint8_t{92}, uint8_t{199}}) {
        Image image;
        image.int_consts = {5, 0, 9};
        image.real_consts = {0.5, 0.0};  // 0.5 counts as zero only where the divisor is truncated
        // trap on; real temporary 2 := 9 first, so the zero written by the error shows.
        image.code.op(242).value(kIntConst, 2);
        image.code.op(61).value(kIntConst, 2).value(kIntVar, 1);
        // Operator 47 gets the divisor 0.0, while 92 and 199 get 0.5, which becomes zero once
        // truncated to an integer.
        image.code.op(61).block().record(oper, 0, 2).operand(kIntConst, 0)
            .operand(kRealConst, oper == 47 ? 1 : 0).end_block().operand(kRealTemp, 2).value(kIntVar, 1);
        image.code.op(61).value(kIntConst, 2).value(kIntVar, 2).op(0);
        // bytes() is called only by the run below, so this value is what the trap statement and
        // both plain assignments read from constant 2, and why variables 1 and 2 are expected to
        // hold 5.
        image.int_consts[2] = 5;  // the trap value
        InProcessRun run{image};
        EXPECT_EQ(run.result.exit_status, 0) << run.out();
        EXPECT_FLOAT_EQ(run.rt.reals[0], 1005.0f) << int{oper};
        EXPECT_EQ(run.rt.ints[1], 5) << "the failing assignment stores nothing";
        EXPECT_EQ(run.rt.ints[2], 5) << "execution goes on with the next statement";
        if (oper == 47) EXPECT_EQ(run.rt.real_temps[2], 0.0);
        else EXPECT_EQ(run.rt.int_temps[2], 0);
    }
}

TEST(Expressions, ConcatenationBuildsAStringTemporary) {
    Image image;
    image.string_consts = {"ABCD", "XYZ"};
    image.code.op(61).block().record(43, 0, 7).operand(kStringConst, 1).operand(kStringConst, 2).end_block()
        .operand(kStringTemp, 7).value(kStringVar, 1).op(0);
    InProcessRun run{image};
    StrBuf text;
    // The variable's descriptor: length 7 in a chain of two blocks.
    const uint8_t* desc = &run.rt.strings[6];
    // Descriptors take six bytes, so variable 1 starts at byte 6 and temporary 7 at byte 42. Bytes
    // 1 and 2 hold the length, high byte first: 4 + 3 = 7.
    EXPECT_EQ(desc[1] << 8 | desc[2], 7);
    const uint8_t* temp = &run.rt.string_temps[7 * 6];
    EXPECT_EQ(temp[1] << 8 | temp[2], 7);
}

TEST(Expressions, ResultTemporaryOutsideTheTemporariesEndsTheRun) {
    Image image = binary_operation(43, 1, {kIntConst, 0}, {kIntConst, 0}, {kIntTemp, 0}, {kIntVar, 1});
    image.int_consts = {1};
    image.code.b[4] = 99;  // result number
    InProcessRun run{image};
    EXPECT_EQ(run.result.error_code, 983);
}

}  // namespace
}  // namespace vex::test
