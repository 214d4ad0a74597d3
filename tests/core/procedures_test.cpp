/*
 * Runs small hand-assembled byte-code programs and checks the runtime's tables, frame state and
 * error codes once they stop. The tests follow calls, argument copy-back, user functions and the
 * chain from one program into the next. A body stands after the main program's end, so header()
 * returns its offset and the call() made earlier leaves a word to be patched with it; functions
 * are found through the image's function table instead. The chain tests build their own machine,
 * with a drive mapped to a temporary folder before the run.
 */
#include <gtest/gtest.h>

#include "core/image_builder.h"
#include "runtime/core/operands.h"
#include "runtime/core/strings.h"
#include "support/test_support.h"

namespace vex::test {
namespace {

// How many local slots of each type a frame gets. Parameters count too: a procedure with two
// integer parameters and no other local still needs ints = 2.
struct Locals {
    uint16_t ints = 0, arrays = 0, strings = 0, longs = 0, reals = 0;
};

// Writes a procedure header at the current offset and returns its entry offset.
uint16_t header(Code& c, Locals l, std::initializer_list<Operand> params) {
    // Taken before any byte is written, so calls and the function table point at the header itself
    // and not at the first statement.
    const auto entry = static_cast<uint16_t>(c.here());
    for (int i = 0; i < 5; ++i) c.byte(0);
    // The order is fixed by the header's layout: a zero word stands between the longs and the
    // reals.
    c.word(l.ints).word(l.arrays).word(l.strings).word(l.longs).word(0).word(l.reals);
    c.byte(static_cast<uint8_t>(params.size()));
    // A parameter is an ordinary local slot, given by kind and index, so the body reaches its
    // argument under that same kind and index.
    for (const Operand& p : params) c.operand(p.kind, p.index);
    return entry;
}

// call <entry> with expression arguments; returns the offset of the entry word to patch.
size_t call(Code& c, std::initializer_list<Operand> args) {
    c.op(51).word(0);
    // The offset is kept because a callee placed further on has no entry yet; the zero word is
    // only a filler until patch_word().
    const size_t at = c.here();
    // The count is written as given, with no check against the callee's header; the argument count
    // test depends on that.
    c.word(0).byte(static_cast<uint8_t>(args.size()));
    for (const Operand& a : args) c.value(a.kind, a.index);
    return at;
}

TEST(Procedures, LocalsSitAboveTheCallersVariablesAndStartAtZero) {
    Image image;
    image.ints = 5;  // six entries with entry 0
    image.int_consts = {9};
    Code& c = image.code;
    // Puts 9 where local 0 will be. With the slot cleared at the call the body computes 0 + 9 = 9
    // for local 1; a stale slot would give 9 + 9 = 18.
    c.op(61).value(kIntConst, 0).value(kIntVar, 6);  // the slot the first local will use
    const size_t patch = call(c, {});
    c.op(0);
    const uint16_t entry = header(c, Locals{2}, {});
    // Local 1 := local 0 + 1, visible as global 7.
    c.op(61).block().record(43, 1, 0).operand(kIntVarF, 0).operand(kIntConst, 0).end_block().operand(kIntTemp, 0)
        .value(kIntVarF, 1);
    c.op(52);
    c.patch_word(patch, entry);
    InProcessRun run{image};
    ASSERT_EQ(run.result.exit_status, 0) << run.out();
    // The return leaves the integer slots as they are, so both locals can still be read here as
    // entries 6 and 7.
    EXPECT_EQ(run.rt.ints[6], 0) << "the call zeroes the integer locals";
    EXPECT_EQ(run.rt.ints[7], 9);
    EXPECT_EQ(run.rt.int_base, 0u);
    EXPECT_EQ(run.rt.depth, 0);
}

// Both parameters start at 40 and the body adds 1 to each. On return 41 goes back to variable 1,
// while the other 41 is dropped: writing it back would change the constant for each later use.
TEST(Procedures, VariableArgumentsAreCopiedBackConstantsAreNot) {
    Image image;
    image.ints = 2;
    image.int_consts = {1, 40};
    Code& c = image.code;
    c.op(61).value(kIntConst, 1).value(kIntVar, 1);
    const size_t patch = call(c, {{kIntVar, 1}, {kIntConst, 1}});
    c.op(0);
    const uint16_t entry = header(c, Locals{2}, {{kIntVarF, 0}, {kIntVarF, 1}});
    for (uint16_t local : {0, 1}) {
        c.op(61).block().record(43, 1, 0).operand(kIntVarF, local).operand(kIntConst, 0).end_block()
            .operand(kIntTemp, 0).value(kIntVarF, local);
    }
    c.op(52);
    c.patch_word(patch, entry);
    InProcessRun run{image};
    ASSERT_EQ(run.result.exit_status, 0) << run.out();
    EXPECT_EQ(run.rt.ints[1], 41);
    EXPECT_EQ(run.rt.int_consts[1], 40);
}

// Both texts are longer than the three characters a descriptor can hold, so they live in heap
// blocks. After the return variable 1 must read the new text and the local must no longer point at
// the blocks, or two descriptors would claim one chain.
TEST(Procedures, StringParametersShareTheCallersBlocks) {
    Image image;
    image.strings = 1;
    image.string_consts = {"HELLO WORLD", "CHANGED TEXT"};
    Code& c = image.code;
    c.op(61).value(kStringConst, 1).value(kStringVar, 1);
    const size_t patch = call(c, {{kStringVar, 1}});
    c.op(0);
    const uint16_t entry = header(c, Locals{0, 0, 1}, {{kStringVarF, 0}});
    c.op(61).value(kStringConst, 2).value(kStringVarF, 0);
    c.op(52);
    c.patch_word(patch, entry);
    InProcessRun run{image};
    ASSERT_EQ(run.result.exit_status, 0) << run.out();
    StrBuf text;
    read_descriptor(run.rt, &run.rt.strings[6], true, text);
    EXPECT_EQ(text.view(), "CHANGED TEXT");
    // A descriptor has six bytes. Entries 0 and 1 are the caller's, so the local is entry 2, at
    // byte 12; bytes 1 and 2 hold its length, 4 and 5 its first block.
    const uint8_t* local = &run.rt.strings[12];
    EXPECT_EQ(local[1] | local[2] | local[4] | local[5], 0) << "the local's descriptor is zeroed";
}

TEST(Procedures, LocalStringArraysAreReleasedAndTheArenaTopRestored) {
    Image image;
    image.arrays = 1;
    image.real_consts = {3};
    image.string_consts = {"A LONG STRING"};
    image.int_consts = {2};
    Code& c = image.code;
    // Top index 3 makes four elements, 0 to 3: with 3 bytes ahead of them and 2 bytes each the
    // array takes 11 bytes, which is the arena top expected after the return.
    c.op(207).operand(kIntElem, 0).byte(1).value(kRealConst, 0);
    const size_t patch = call(c, {});
    c.op(0);
    const uint16_t entry = header(c, Locals{0, 1}, {});
    c.op(207).operand(kStringElemF, 0).byte(1).value(kRealConst, 0);
    // Thirteen characters fill three blocks, 0 to 2, so these are the links that must be 0 again
    // once the procedure has returned.
    c.op(61).value(kStringConst, 1).block().end_block().operand(kStringElemF, 0).byte(1).operand(kIntConst, 0);
    c.op(52);
    c.patch_word(patch, entry);
    InProcessRun run{image};
    ASSERT_EQ(run.result.exit_status, 0) << run.out();
    EXPECT_EQ(run.rt.arena_top, 3u + 4 * 2);
    for (uint32_t b = 0; b < 3; ++b) EXPECT_EQ(run.rt.heap[b * 8] | run.rt.heap[b * 8 + 1], 0) << b;
    // The space given up must be zero as well, not just lie above the top; this is checked up to
    // byte 63.
    for (uint32_t i = run.rt.arena_top; i < 64; ++i) ASSERT_EQ(run.rt.arena[i], 0) << i;
}

TEST(Procedures, ArgumentCountMismatchIs531AndReturnAtMainLevelIs529) {
    Image image;
    image.int_consts = {1};
    Code& c = image.code;
    // Three arguments meet two parameters: the surplus one is an error and is not silently
    // dropped.
    const size_t patch = call(c, {{kIntConst, 0}, {kIntConst, 0}, {kIntConst, 0}});
    c.op(0);
    const uint16_t entry = header(c, Locals{2}, {{kIntVarF, 0}, {kIntVarF, 1}});
    c.op(52);
    c.patch_word(patch, entry);
    InProcessRun run{image};
    EXPECT_EQ(run.result.error_code, 531);

    // With no call before it, the return has no frame to leave.
    Image lone;
    lone.code.op(52);
    InProcessRun bad{lone};
    EXPECT_EQ(bad.result.error_code, 529);
}

TEST(Procedures, RecursionStopsCleanlyAtTheFrameLimit) {
    Image image;
    Code& c = image.code;
    const size_t patch = call(c, {});
    c.op(0);
    const uint16_t entry = header(c, Locals{1}, {});
    // The procedure calls itself without a condition, so the return after this call is not reached
    // and the depth grows by one each time until the limit ends the program.
    const size_t again = call(c, {});
    c.op(52);
    c.patch_word(patch, entry);
    c.patch_word(again, entry);
    InProcessRun run{image};
    EXPECT_EQ(run.result.error_code, 530);
}

TEST(UserFunctions, RealResultIsLocalZeroOfTheFunctionLevel) {
    // fn80(x) = x * 2 with result kind 3: the body computes real local 0.
    Image image;
    image.real_consts = {21};
    image.int_consts = {2};
    Code& c = image.code;
    // Code 80 selects the first entry of the function table, and the argument 21 follows the
    // function operand.
    c.op(61).block().end_block().operand(kFunction, 80).operand(kRealConst, 0).value(kRealVar, 1);
    c.op(0);
    // Two real locals are needed: 0 takes the result and 1 the argument, which is why the
    // parameter is not slot 0.
    const uint16_t entry = header(c, Locals{0, 0, 0, 0, 2}, {{kRealVarF, 1}});
    c.op(61).block().record(42, 0, 0).operand(kRealVarF, 1).operand(kIntConst, 0).end_block().operand(kRealTemp, 0)
        .value(kRealVarF, 0);
    // A function ends with 53 where a procedure ends with 52, since the value in local 0 has to
    // reach the calling expression: 21 * 2 = 42.
    c.op(53);
    image.functions = {{entry, 3}};
    InProcessRun run{image};
    ASSERT_EQ(run.result.exit_status, 0) << run.out();
    EXPECT_FLOAT_EQ(run.rt.reals[1], 42.0f);
    EXPECT_EQ(run.rt.depth, 0);
}

TEST(UserFunctions, StringResultAndCodesOutsideTheTable) {
    Image image;
    image.string_consts = {"RESULT TEXT"};
    Code& c = image.code;
    // Code 180 selects the table's first entry too, here one with a string result, which the body
    // leaves in string local 0.
    c.op(61).block().end_block().operand(kFunction, 180).value(kStringVar, 1);
    c.op(0);
    const uint16_t entry = header(c, Locals{0, 0, 1}, {});
    c.op(61).value(kStringConst, 1).value(kStringVarF, 0);
    c.op(53);
    image.functions = {{entry, 66}};
    InProcessRun run{image};
    ASSERT_EQ(run.result.exit_status, 0) << run.out();
    StrBuf text;
    read_descriptor(run.rt, &run.rt.strings[6], true, text);
    EXPECT_EQ(text.view(), "RESULT TEXT");

    // These images set up no functions, so each of the codes must end in error 989 and not in a
    // jump to some offset.
    for (uint16_t code : {81, 150, 200}) {
        Image bad;
        bad.code.op(61).block().end_block().operand(kFunction, code).value(kRealVar, 1).op(0);
        InProcessRun r{bad};
        EXPECT_EQ(r.result.error_code, 989) << code;
    }
}

TEST(Chain, ReloadKeepsSharedVariablesAndPacksSharedArrays) {
    const std::string dir = make_temp_dir();
    // The second program: ends at once; it shares 2 integers, 1 real and 2 arrays.
    Image second;
    // The counts go by type: integers at 0, reals at 2, arrays at 3. They stand in the program
    // being loaded, so the second program decides what survives of the first.
    second.shared[0] = 2;
    second.shared[2] = 1;
    second.shared[3] = 2;
    second.code.op(0);
    write_file(dir + "/SECOND.EXE", second.bytes());

    Image first;
    first.int_consts = {11, 22, 33, 2};
    first.real_consts = {1.5, 2.5, 3, 1};
    first.string_consts = {"second.exe", "SOME LONG TEXT"};  // a DOS name on drive C:
    Code& c = first.code;
    // Integers 0 to 2 become 11, 22 and 33, and the reals below 1.5, 2.5 and 3. The last of each
    // lies beyond the shared range and must be cleared.
    for (uint16_t v : {0, 1, 2}) c.op(61).value(kIntConst, v).value(kIntVar, v);
    for (uint16_t v : {0, 1, 2}) c.op(61).value(kRealConst, v).value(kRealVar, v);
    c.op(61).value(kStringConst, 2).value(kStringVar, 1);
    // Array 2 takes 3 + 4 * 2 = 11 bytes and array 1 takes 3 + 2 * 2 = 7, so the old starts of
    // arrays 2, 1 and 0 are 0, 11 and 18. Dropping array 2 forces both others to move down.
    c.op(207).operand(kIntElem, 2).byte(1).value(kRealConst, 2);  // gap at the arena start
    c.op(207).operand(kIntElem, 1).byte(1).value(kRealConst, 3);
    c.op(207).operand(kIntElem, 0).byte(1).value(kRealConst, 2);
    c.op(61).value(kIntConst, 2).block().end_block().operand(kIntElem, 0).byte(1).operand(kIntConst, 3);
    c.op(2).value(kStringConst, 1);
    platform::Machine machine;
    machine.stdio = std::make_unique<platform::MemoryStdio>();
    // Drives count from 0 for A:, so 2 is C:. The mapping must stand before the run, because the
    // chain opens the second program in the middle of it.
    ASSERT_EQ(machine.dos.drives.map(2, dir), platform::DosError::kNone);
    Runtime rt(machine);
    const RunResult result = run_program_bytes(rt, first.bytes(), std::nullopt);
    ASSERT_EQ(result.exit_status, 0);
    EXPECT_EQ(rt.ints[0], 11);
    EXPECT_EQ(rt.ints[1], 22);
    EXPECT_EQ(rt.ints[2], 0);
    // A real count of 1 still keeps real 1, whereas an integer count of 2 clears integer 2: the
    // two counts do not end at the same entry.
    EXPECT_FLOAT_EQ(rt.reals[1], 2.5f) << "the real at the shared count survives";
    EXPECT_FLOAT_EQ(rt.reals[2], 0.0f);
    EXPECT_EQ(rt.strings[7] | rt.strings[8], 0) << "strings are not shared";
    for (uint32_t b = 0; b < 3; ++b) EXPECT_EQ(rt.heap[b * 8] | rt.heap[b * 8 + 1], 0) << "blocks released";
    // Arrays 1 and 0 kept, packed from 0 in the order of their old starts; array 2 gone.
    EXPECT_EQ(rt.arrays[1].start, 0u);
    // Array 1 now fills bytes 0 to 6 and array 0 starts at 7, so its element 2 moves from byte 18
    // + 3 + 4 = 25 to byte 7 + 3 + 4 = 14.
    EXPECT_EQ(rt.arrays[0].start, rt.arrays[1].end);
    EXPECT_EQ(rt.arena_top, rt.arrays[0].end);
    EXPECT_EQ(rt.arrays[2].type, 0);
    EXPECT_EQ(rt.arena[rt.arrays[0].start + 3 + 2 * 2], 33) << "element 2 of array 0 still holds 33";
}

}  // namespace
}  // namespace vex::test

namespace vex::test {
namespace {

TEST(Chain, MissingProgramIsTheLoadersError235) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/../OUTSIDE.EXE", Image{}.bytes());  // beside the drive's folder, not in it
    // The second name leads to a file that does exist on the host. It must fail just as the
    // missing one does, since a drive ends at its mapped folder.
    for (const char* name : {"NOPE.EXE", "..\\OUTSIDE.EXE"}) {
        Image image;
        image.string_consts = {name};
        image.code.op(2).value(kStringConst, 1);
        platform::Machine machine;
        auto stdio = std::make_unique<platform::MemoryStdio>();
        // Taken before the move: from the next line on the machine owns the object, and the output
        // is read through this pointer while the machine is alive.
        auto* out = stdio.get();
        machine.stdio = std::move(stdio);
        ASSERT_EQ(machine.dos.drives.map(2, dir), platform::DosError::kNone);
        Runtime rt(machine);
        EXPECT_EQ(run_program_bytes(rt, image.bytes(), std::nullopt).exit_status, 235) << name;
        EXPECT_EQ(out->output, "Error #235\n") << name;
    }
    std::remove((dir + "/../OUTSIDE.EXE").c_str());
}

}  // namespace
}  // namespace vex::test

namespace vex::test {
namespace {

// A procedure passes its own local on to another one, which changes it: the
// argument is read and written back in the caller's frame, not the callee's.
TEST(Procedures, FrameArgumentsAreReadAndWrittenInTheCallersFrame) {
    Image image;
    // With globals in integers 0 to 2, P's locals are integers 3 and 4 and Q's single local is
    // integer 5.
    image.ints = 2;
    image.int_consts = {5, 1};
    Code& c = image.code;
    const size_t call_p = call(c, {{kIntConst, 0}});
    c.op(0);
    const uint16_t p = header(c, Locals{2}, {{kIntVarF, 0}});
    // Local 0 means integer 3 here. Read in Q's frame it would name integer 5 and pass 0 in place
    // of 5; written back there, it would leave P's local at 5. With both steps in P's frame, Q
    // turns 5 into 6 and global 1 ends as 6.
    const size_t call_q = call(c, {{kIntVarF, 0}});
    c.op(61).value(kIntVarF, 0).value(kIntVar, 1);  // global 1 := P's local after Q
    c.op(52);
    const uint16_t q = header(c, Locals{1}, {{kIntVarF, 0}});
    c.op(61).block().record(43, 1, 0).operand(kIntVarF, 0).operand(kIntConst, 1).end_block().operand(kIntTemp, 0)
        .value(kIntVarF, 0);
    c.op(52);
    c.patch_word(call_p, p);
    c.patch_word(call_q, q);
    InProcessRun run{image};
    ASSERT_EQ(run.result.exit_status, 0) << run.out();
    EXPECT_EQ(run.rt.ints[1], 6);
    EXPECT_EQ(run.rt.depth, 0);
    EXPECT_EQ(run.rt.int_base, 0u);
}

}  // namespace
}  // namespace vex::test

namespace vex::test {
namespace {

// Every load starts from no formatted-print format and text colour 7, a chain too.
TEST(Chain, ReloadResetsTheFormatAndTheTextColour) {
    const std::string dir = make_temp_dir();
    Image second;
    second.code.op(0);
    write_file(dir + "/SECOND.EXE", second.bytes());
    Image first;
    first.real_consts = {4};
    first.string_consts = {"SECOND.EXE", "##.## left"};
    // The second program sets no colour, so a 7 at the end can only come from the reset at its
    // load.
    first.code.op(22).value(kRealConst, 0);     // colour 4
    first.code.op(226).value(kStringConst, 2);  // a format with a field
    first.code.op(2).value(kStringConst, 1);
    platform::Machine machine;
    machine.stdio = std::make_unique<platform::MemoryStdio>();
    ASSERT_EQ(machine.dos.drives.map(2, dir), platform::DosError::kNone);
    Runtime rt(machine);
    ASSERT_EQ(run_program_bytes(rt, first.bytes(), std::nullopt).exit_status, 0);
    EXPECT_EQ(rt.console.display.foreground, 7);
    // The low four bits of the attribute are the foreground colour, held apart from the foreground
    // field, so both copies have to be reset.
    EXPECT_EQ(rt.console.display.text_attribute & 0x0F, 7);
    EXPECT_EQ(rt.console.format[0], 10);
    EXPECT_EQ(rt.console.format_pos, 0);
}

}  // namespace
}  // namespace vex::test
