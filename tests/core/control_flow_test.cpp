/*
 * Assembles small bytecode programs by hand, runs each in-process and judges the path taken by
 * counters in integer variables, the loop depth, the error code or the exit status. Jump targets
 * are absolute code offsets, so a forward target is written as a zero word, its position
 * remembered, and the word patched once the destination is known. Shared helpers supply the
 * constants, an increment statement and a counted loop. The limits on nesting, calls and
 * statements are reached with programs that never finish by themselves.
 */
#include <gtest/gtest.h>

#include "core/image_builder.h"
#include "runtime/core/opcode_table.h"
#include "runtime/core/operands.h"

namespace vex::test {
namespace {

// Integer constants used by the programs below: index i holds the value kConsts[i].
const std::vector<long> kConsts = {0, 1, 2, 3, -1, 5, 7};
// Indices into kConsts, not values: CMinus1 is 4 and C7 is 6. The order must match the list above.
enum : uint16_t { C0, C1, C2, C3, CMinus1, C5, C7 };

Image with_consts() {
    Image image;
    image.int_consts = kConsts;
    return image;
}

// ints[v] += 1
void increment(Code& c, uint16_t v) {
    // The block computes v + 1 into integer temporary 0, and the assignment then stores that
    // temporary in v.
    c.op(61).block().record(43, 1, 0).operand(kIntVar, v).operand(kIntConst, C1).end_block().operand(kIntTemp, 0)
        .value(kIntVar, v);
}

// for ints[1] = start to limit step: body increments ints[2]; next
Image counted_loop(Operand start, Operand limit, Operand step, Operand var) {
    // Start, limit and step are values and may be of different kinds; only the variable is a bare
    // operand. A caller that passes a real constant has to fill real_consts afterwards, since the
    // code holds just its index.
    Image image = with_consts();
    Code& c = image.code;
    c.op(239).value(start.kind, start.index).value(limit.kind, limit.index).value(step.kind, step.index)
        .operand(var.kind, var.index).word(0);
    const size_t exit_at = c.here();
    c.word(0);
    increment(c, 2);
    c.op(240);
    // The exit word points right behind opcode 240, so a finished loop goes on at the final opcode
    // 0.
    c.patch_word(exit_at, static_cast<uint16_t>(c.here()));
    c.op(0);
    return image;
}

TEST(CountedLoops, RunsItsBodyAndLeavesTheVariablePastTheLimit) {
    InProcessRun three{counted_loop({kIntConst, C1}, {kIntConst, C3}, {kIntConst, C1}, {kIntVar, 1})};
    EXPECT_EQ(three.rt.ints[2], 3);
    EXPECT_EQ(three.rt.ints[1], 4);
    EXPECT_EQ(three.rt.loop_depth, 0);

    // The limit is tested before the first pass: from 1 to 0 the body is skipped, the variable
    // keeps its start value 1 and no loop level stays behind.
    InProcessRun never{counted_loop({kIntConst, C1}, {kIntConst, C0}, {kIntConst, C1}, {kIntVar, 1})};
    EXPECT_EQ(never.rt.ints[2], 0);
    EXPECT_EQ(never.rt.ints[1], 1);
    EXPECT_EQ(never.rt.loop_depth, 0);
}

// With a negative step the loop runs until the variable falls below the limit: 0 still counts as a
// pass, -0.5 ends it.
TEST(CountedLoops, RealStepDownwards) {
    Image image = counted_loop({kIntConst, C1}, {kIntConst, C0}, {kRealConst, 0}, {kRealVar, 1});
    image.real_consts = {-0.5};
    InProcessRun run{image};
    EXPECT_EQ(run.rt.ints[2], 3);  // 1, 0.5, 0
    EXPECT_FLOAT_EQ(run.rt.reals[1], -0.5f);
}

TEST(CountedLoops, LongAndFrameKindsGoThroughTheNumericAssignment) {
    InProcessRun run{counted_loop({kIntConst, C1}, {kIntConst, C5}, {kIntConst, C2}, {kLongVar, 1})};
    EXPECT_EQ(run.rt.ints[2], 3);  // 1, 3, 5
    EXPECT_EQ(run.rt.longs[1], 7);
}

// The jump goes back to the loop statement and no opcode 240 is ever reached, so each round adds a
// level until the limit stops the run with 981.
TEST(CountedLoops, NestingPastFiftyLevelsEndsTheRun) {
    Image image = with_consts();
    Code& c = image.code;
    const size_t top = c.here();
    c.op(239).value(kIntConst, C1).value(kIntConst, C3).value(kIntConst, C1).operand(kIntVar, 1).word(0).word(0);
    c.op(50).word(0).word(static_cast<uint16_t>(top));  // re-enters the loop start without leaving it
    InProcessRun run{image};
    EXPECT_EQ(run.result.error_code, 981);
}

// The exit word marks the end of the loop's range. The leaving jump lands exactly on that offset,
// which already counts as outside. The other lands on opcode 214, which ends the run with the
// level still in place so that the depth can be checked.
TEST(Jumps, LeavingTheLoopRangeDiscardsTheLevelJumpingInsideKeepsIt) {
    for (bool leave : {true, false}) {
        Image image = with_consts();
        Code& c = image.code;
        c.op(239).value(kIntConst, C1).value(kIntConst, C3).value(kIntConst, C1).operand(kIntVar, 1).word(0);
        const size_t exit_at = c.here();
        c.word(0);
        const size_t body = c.here();
        c.op(49).word(0);
        const size_t target_at = c.here();
        c.word(0);
        const size_t inside = c.here();
        c.op(214);  // stop, still inside the loop
        c.patch_word(exit_at, static_cast<uint16_t>(c.here()));
        const size_t outside = c.here();
        c.op(0);
        c.patch_word(target_at, static_cast<uint16_t>(leave ? outside : inside));
        (void)body;
        InProcessRun run{image};
        EXPECT_EQ(run.rt.loop_depth, leave ? 0 : 1) << leave;
    }
}

struct ConditionalCase {
    uint8_t opcode, mode;
    uint16_t value;  // constant index
    bool jumps;
};

// A value of 1 is not taken for true. Opcode 47 in mode 1 and opcode 202 go on to the next
// statement at -1 only and jump at 0 and 1 alike. Opcode 47 in mode 2 and 48 in mode 1 go on at 0;
// 48 in mode 2 goes on at -1 and jumps at 1.
TEST(Jumps, ConditionalJumpsCompareWithMinusOneAndZeroExactly) {
    const ConditionalCase cases[] = {
        {47, 1, CMinus1, false}, {47, 1, C0, true}, {47, 1, C1, true},  {47, 2, C0, false}, {47, 2, CMinus1, true},
        {48, 1, C0, false},      {48, 1, CMinus1, true}, {48, 2, CMinus1, false}, {48, 2, C1, true},
        {202, 0, CMinus1, false}, {202, 0, C1, true}, {202, 0, C0, true},
    };
    for (const auto& k : cases) {
        Image image = with_consts();
        Code& c = image.code;
        size_t target_at;
        c.op(k.opcode);
        // Opcode 202 has no mode byte and puts its value before the target, while the others have
        // the mode first and the value last. The position to patch therefore differs and is noted
        // in each branch.
        if (k.opcode == 202) {
            c.value(kIntConst, k.value).word(0);
            target_at = c.here();
            c.word(0);
        } else {
            c.byte(k.mode).word(0);
            target_at = c.here();
            c.word(0);
            c.value(kIntConst, k.value);
        }
        increment(c, 3);  // runs only when the statement falls through
        c.patch_word(target_at, static_cast<uint16_t>(c.here()));
        c.op(0);
        InProcessRun run{image};
        EXPECT_EQ(run.rt.ints[3], k.jumps ? 0 : 1) << int{k.opcode} << "/" << int{k.mode} << " value " << kConsts[k.value];
    }
}

TEST(Subroutines, ReturnContinuesAfterTheCallAndAnEmptyReturnIsError526) {
    Image image = with_consts();
    Code& c = image.code;
    c.op(212).word(0);
    const size_t target_at = c.here();
    c.word(0);
    increment(c, 4);
    // Ends the main program before the subroutine. Without it the code would run on into the
    // subroutine, count ints[5] twice and reach the return with no call pending.
    c.op(0);
    c.patch_word(target_at, static_cast<uint16_t>(c.here()));
    increment(c, 5);
    c.op(213);
    InProcessRun run{image};
    EXPECT_EQ(run.result.exit_status, 0);
    EXPECT_EQ(run.rt.ints[4], 1);
    EXPECT_EQ(run.rt.ints[5], 1);

    Image lone = with_consts();
    // The opcode at offset 0 has been read when the error is raised, so the message says "at 1".
    lone.code.op(213);
    InProcessRun bad{lone};
    EXPECT_EQ(bad.result.error_code, 526);
    EXPECT_EQ(bad.out(), " runtime error 526 at 1 \n\n Waiting for input... ");
}

TEST(Subroutines, MoreThanFiftyPendingCallsEndTheRun) {
    Image image = with_consts();
    // The target word is 0, the call's own offset, and nothing returns, so pending calls pile up
    // until the run ends with 980.
    image.code.op(212).word(0).word(0);  // calls itself forever
    InProcessRun run{image};
    EXPECT_EQ(run.result.error_code, 980);
}

TEST(Dispatcher, UnknownOpcodeIsError999AtTheByteAfterIt) {
    Image image;
    image.code.op(9);
    InProcessRun run{image};
    // An exit status keeps only the low byte of the error code: 999 % 256 = 231.
    EXPECT_EQ(run.result.exit_status, 999 % 256);
    EXPECT_EQ(run.out(), " runtime error 999 at 1 \n\n Waiting for input... ");
}

TEST(Dispatcher, StatementsNotBuiltYetSayWhich) {
    // Any statement this build does not run yet: it fails before reading its arguments.
    int unbuilt = -1;
    // Picks the first opcode that has a mnemonic but no handler. Such a statement gives 998,
    // whereas a wholly unknown opcode gives 999.
    for (int op = 0; op < 256 && unbuilt < 0; ++op) {
        const OpcodeInfo& info = opcode_info(static_cast<uint8_t>(op));
        if (info.mnemonic && !info.handler) unbuilt = op;
    }
    if (unbuilt < 0) GTEST_SKIP() << "every statement is built";
    Image image;
    image.code.op(static_cast<uint8_t>(unbuilt)).value(kIntConst, 0).value(kIntConst, 0);
    image.int_consts = {0};
    InProcessRun run{image};
    EXPECT_EQ(run.result.error_code, 998);
}

TEST(ErrorTrap, OnlyFiveArmsAndBelowThousandIsNeverTrapped) {
    for (long mode : {5L, 7L, 3L}) {
        Image image = with_consts();
        image.int_consts.push_back(mode);
        // The mode was appended behind the shared constants, so its index is the old list's size,
        // 7.
        image.code.op(242).value(kIntConst, static_cast<uint16_t>(kConsts.size())).op(0);
        InProcessRun run{image};
        EXPECT_EQ(run.rt.trap_mode, mode == 5 ? 5 : 7);
    }
    Image image = with_consts();
    image.int_consts.push_back(5);
    // Arms the trap, then returns without a call. Error 526 is below 1000, so it still ends the
    // run.
    image.code.op(242).value(kIntConst, static_cast<uint16_t>(kConsts.size())).op(213);
    InProcessRun run{image};
    EXPECT_EQ(run.result.error_code, 526);
}

// Each statement must consume exactly its own arguments. One byte too many or too few would make
// the dispatcher take an argument for an opcode, and the increment at the end would not run as
// expected.
TEST(IgnoredStatements, EvaluateTheirArgumentsAndGoOn) {
    Image image = with_consts();
    Code& c = image.code;
    c.op(1).byte(1).byte(2).byte(3);
    c.op(31).word(7).word(9);
    c.op(40).value(kIntConst, C1);
    c.op(29);
    for (int i = 0; i < 5; ++i) c.value(kIntConst, C1);
    c.op(41);
    for (int i = 0; i < 8; ++i) c.value(kIntConst, C1);
    c.value(kStringConst, 1);
    image.string_consts = {"x"};
    increment(c, 6);
    c.op(0);
    InProcessRun run{image};
    EXPECT_EQ(run.result.exit_status, 0);
    EXPECT_EQ(run.rt.ints[6], 1);
}

TEST(Beep, WritesTheBellCharacter) {
    Image image;
    image.code.op(222).op(0);
    InProcessRun run{image};
    EXPECT_EQ(run.out(), "\x07");
}

}  // namespace
}  // namespace vex::test

namespace vex::test {
namespace {

TEST(Dispatcher, StatementBudgetAndBreakEndTheRunWithTheirStatus) {
    Image image;
    image.code.op(50).word(0).word(0);  // jumps to itself forever
    InProcessRun budget{image};  // the harness allows 1000000 statements
    EXPECT_EQ(budget.result.exit_status, 124);
    EXPECT_TRUE(budget.result.budget_exhausted);
    // The budget is exact: the run ends after precisely the allowed number of statements, not at
    // some later check.
    EXPECT_EQ(budget.rt.statements_run, 1000000u);

    platform::Machine machine;
    machine.stdio = std::make_unique<platform::MemoryStdio>();
    // The harness starts its run on construction, so this one is built by hand to have the signal
    // pending beforehand. The status is 128 + 2 = 130, and the runtime must have been shut down as
    // well.
    machine.break_signal = 2;  // Ctrl-Break (SIGINT) already pending
    Runtime rt(machine);
    EXPECT_EQ(run_program_bytes(rt, image.bytes(), std::nullopt).exit_status, 130);
    EXPECT_TRUE(rt.shut_down);
}

}  // namespace
}  // namespace vex::test
