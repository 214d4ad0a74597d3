/*
 * Builds small bytecode images that declare and assign arrays, runs them in-process and checks the
 * bytes left in the runtime's arena. A declaration takes a header of three bytes per dimension
 * followed by the elements, and each array's entry records where that stretch starts and ends. The
 * element tests recompute addresses by hand from that layout, so a change to header or element
 * sizes shows up here. The remaining tests cover the error codes for bad subscripts and oversized
 * arrays, and the conversion done by a numeric assignment.
 */
#include <gtest/gtest.h>

#include "core/image_builder.h"
#include "runtime/core/operands.h"
#include "runtime/core/variables.h"

namespace vex::test {
namespace {

// dim <kind> array 0 with the given bounds (real constants)
void dim(Code& c, uint8_t kind, uint16_t array, std::initializer_list<uint16_t> bound_consts) {
    // The statement is opcode 207, the array operand, a count byte and then one value per
    // dimension. Each of these values is an index into real_consts, not the bound itself.
    c.op(207).operand(kind, array).byte(static_cast<uint8_t>(bound_consts.size()));
    for (uint16_t b : bound_consts) c.value(kRealConst, b);
}

TEST(Arrays, DeclarationLaysOutHeaderAndZeroedElements) {
    Image image;
    // dim passes indices into this list: array 1, with {1, 2}, has bounds 2 and 3, and array 3,
    // with {4}, has bound 3.7.
    image.real_consts = {10, 2, 3, 1, 3.7};
    dim(image.code, kIntElem, 0, {0});
    dim(image.code, kStringElem, 1, {1, 2});
    dim(image.code, kRealElem, 2, {3, 3, 3});
    dim(image.code, kRealElem, 3, {4});
    image.code.op(0);
    InProcessRun run{image};
    ASSERT_EQ(run.result.exit_status, 0) << run.out();
    const auto& a = run.rt.arrays;
    EXPECT_EQ(a[0].start, 0u);
    EXPECT_EQ(a[0].end, 25u);  // 3 + 11 x 2
    EXPECT_EQ(run.rt.arena[0], 0);
    EXPECT_EQ(run.rt.arena[1], 0);
    EXPECT_EQ(run.rt.arena[2], 10);
    // Bounds are inclusive from 0, so bounds 2 and 3 give 3 x 4 = 12 strings of 6 bytes, behind a
    // header of 6 bytes for two dimensions.
    EXPECT_EQ(a[1].end - a[1].start, 6u + 12 * 6);
    // Three bounds of 1 give 2 x 2 x 2 = 8 reals of 4 bytes behind a 9-byte header.
    EXPECT_EQ(a[2].end - a[2].start, 9u + 8 * 4);
    // Bound 3.7: the header keeps 3, the count uses 4.7 (4 elements).
    EXPECT_EQ(run.rt.arena[a[3].start + 2], 3);
    EXPECT_EQ(a[3].end - a[3].start, 3u + 4 * 4);
    EXPECT_EQ(run.rt.arena_top, a[3].end);
}

TEST(Arrays, ElementsAreAddressedRowMajor) {
    Image image;
    image.real_consts = {2, 3, 1};
    image.int_consts = {1, 2, 0, 42};
    dim(image.code, kStringElem, 0, {0, 1});
    dim(image.code, kRealElem, 1, {2, 2, 2});
    // a0(1, 2) = "X"; a1(1, 0, 0) = 42; a1(0, 1, 0) = 42
    image.string_consts = {"X"};
    // String constants are numbered from 1, so index 1 is "X", while integer constants count from
    // 0. The subscripts are such integer indices too: 0 and 1 stand for the values 1 and 2.
    image.code.op(61).value(kStringConst, 1).block().end_block().operand(kStringElem, 0).byte(2).operand(kIntConst, 0)
        .operand(kIntConst, 1);
    image.code.op(61).value(kIntConst, 3).block().end_block().operand(kRealElem, 1).byte(3).operand(kIntConst, 0)
        .operand(kIntConst, 2).operand(kIntConst, 2);
    image.code.op(61).value(kIntConst, 3).block().end_block().operand(kRealElem, 1).byte(3).operand(kIntConst, 2)
        .operand(kIntConst, 0).operand(kIntConst, 2);
    image.code.op(0);
    InProcessRun run{image};
    ASSERT_EQ(run.result.exit_status, 0) << run.out();
    const auto& a = run.rt.arrays;
    // Skips the 6 header bytes, then six elements of 6 bytes. Within an element the length is at
    // offset 2 and the text starts at offset 3.
    const uint32_t element6 = a[0].start + 6 + 6 * 6;  // (1, 2) is element 1 x 4 + 2
    EXPECT_EQ(run.rt.arena[element6 + 2], 1);  // length 1
    EXPECT_EQ(run.rt.arena[element6 + 3], 'X');
    EXPECT_FLOAT_EQ(arena_float(run.rt, a[1].start + 9 + 4 * 4), 42.0f);  // (1, 0, 0) is element 4
    EXPECT_FLOAT_EQ(arena_float(run.rt, a[1].start + 9 + 2 * 4), 42.0f);  // (0, 1, 0) is element 2
}

// Two subscripts on a one-dimensional array give 523. With one subscript the count is right, but
// its value 4 lies above the bound 3, which gives 984.
TEST(Arrays, WrongSubscriptCountIs523AndOutOfBoundsEndsTheRun) {
    for (int subscripts : {2, 1}) {
        Image image;
        image.real_consts = {3};
        image.int_consts = {1, 4, -1};
        dim(image.code, kIntElem, 0, {0});
        image.code.op(61).value(kIntConst, 0).block().end_block().operand(kIntElem, 0)
            .byte(static_cast<uint8_t>(subscripts)).operand(kIntConst, 1);
        if (subscripts == 2) image.code.operand(kIntConst, 0);
        image.code.op(0);
        InProcessRun run{image};
        EXPECT_EQ(run.result.error_code, subscripts == 2 ? 523 : 984);
    }
}

TEST(Arrays, DeclarationThatLeavesLessThanTenBytesIs524) {
    for (double bound : {4980.0, 4990.0}) {
        Image image;
        image.real_consts = {bound};
        dim(image.code, kIntElem, 0, {0});
        image.code.op(0);
        // 10000 bytes free: a 3500-byte arena
        InProcessRun run{image, "", 10000};
        const int64_t size = 3 + (static_cast<int64_t>(bound) + 1) * 2;
        if (size > 3500 - 10) EXPECT_EQ(run.result.error_code, 524) << bound;
        else EXPECT_EQ(run.result.exit_status, 0) << bound;
    }
}

// Fractions are dropped towards zero, and what does not fit wraps: 70000 - 65536 = 4464 for an
// integer, 1e10 - 2 x 4294967296 = 1410065408 for a long. A real keeps the nearest float, hence
// 0.1f.
TEST(Arrays, NumericAssignmentConvertsByDestination) {
    struct Case {
        double value;
        uint8_t kind;
        double stored;
    };
    const Case cases[] = {
        {2.9, kIntVar, 2},     {-2.9, kIntVar, -2},       {70000, kIntVar, 4464}, {1e10, kLongVar, 1410065408},
        {-3.5, kLongVar, -3},  {0.1, kRealVar, 0.1f},
    };
    for (const Case& c : cases) {
        Image image;
        image.real_consts = {c.value};
        image.code.op(61).value(kRealConst, 0).value(c.kind, 1).op(0);
        InProcessRun run{image};
        double got = c.kind == kIntVar ? run.rt.ints[1] : c.kind == kLongVar ? run.rt.longs[1] : run.rt.reals[1];
        EXPECT_DOUBLE_EQ(got, c.stored) << c.value;
    }
}

}  // namespace
}  // namespace vex::test
