/*
 * Checks what the loader accepts, refuses and sets up: count fields, arena sizes, cleared buffers,
 * converted constants and the command line. The tests serialize an Image, sometimes damage or
 * shorten the bytes, and run them, then compare the Runtime's tables or the exit status and
 * output. Since loading and running happen in one call, programs are empty or consist of end
 * commands, so that what is left in the Runtime comes from the load.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/image_builder.h"
#include "runtime/core/loader.h"

namespace vex::test {
namespace {

TEST(Loader, EmptyCodeEndsAtOnceWithStatusZero) {
    InProcessRun run{Image{}};
    EXPECT_EQ(run.result.exit_status, 0);
    EXPECT_EQ(run.out(), "");
}

TEST(Loader, WrongVersionTagStopsWithMessageAfterReadingACharacter) {
    Image image;
    image.version = 'Q';
    InProcessRun run{image, "x"};
    EXPECT_EQ(run.result.exit_status, 1);
    EXPECT_EQ(run.out(), "Runtime library incorrect version\n Waiting for input... ");
}

TEST(Loader, CountFieldsUseOnlyTheirLowSixteenBits) {
    Image image;
    image.ints = 5;
    // After the 19697 bytes come one field (4), four bounds (16), the name (30), five shared
    // counts (20) and the function count (4), which makes 74. A change to the order in
    // Image::bytes() moves this offset, and the assertion below guards against that.
    std::string bytes = image.bytes();
    // The integer variable count follows the fixed header and the (empty) function table.
    const size_t at = 19697 + 74;
    ASSERT_EQ(static_cast<uint8_t>(bytes[at + 3]), 5);
    // The field now reads 12 01 00 05. Only the low half, 5, may count; the frame then reports 6
    // integers, one more than the file's count, and the array has 250 beyond those.
    bytes[at] = 0x12;
    bytes[at + 1] = 0x01;
    platform::Machine machine;
    machine.stdio = std::make_unique<platform::MemoryStdio>();
    Runtime rt(machine);
    EXPECT_EQ(run_program_bytes(rt, bytes, std::nullopt).exit_status, 0);
    EXPECT_EQ(rt.frames[0].own.ints, 6);
    EXPECT_EQ(rt.ints.size(), 6u + 250u);
}

struct ArenaCase {
    uint32_t free;
    size_t arena, heap;
};

// The string arena gets 35 percent of free memory and the heap 50 percent, each capped at 65535:
// 100000 gives 35000 and 50000, while 600000 would give 210000 and 300000 and hits both caps.
TEST(Loader, ArenasAreSizedFromFreeMemory) {
    for (const ArenaCase& c : {ArenaCase{1000000, 65535, 65535}, ArenaCase{100000, 35000, 50000},
                               ArenaCase{600000, 65535, 65535}, ArenaCase{10000, 3500, 5000}}) {
        InProcessRun run{Image{}, "", c.free};
        EXPECT_EQ(run.rt.arena.size(), c.arena) << c.free;
        EXPECT_EQ(run.rt.heap.size(), c.heap) << c.free;
    }
}

// The buffers are not cleared by writing them at the first load: a second
// load into the same runtime, whether its arenas grow or keep their size,
// must still find zeros past its code and in both arenas.
TEST(Loader, ASecondLoadFindsZerosPastItsCodeAndInItsArenas) {
    Image longer;
    for (int i = 0; i < 3000; ++i) longer.code.op(0);
    InProcessRun run{longer, "", 10000};
    ASSERT_EQ(run.rt.code_size, 3000u);
    for (const uint32_t free : {10000u, 600000u}) {
        // Fills the buffers with a nonzero byte, so that whatever the next load fails to clear
        // shows up in the counts. The first round keeps the arena sizes, the second makes them
        // grow.
        std::fill(run.rt.code.begin(), run.rt.code.end(), 0xAB);
        std::fill(run.rt.arena.begin(), run.rt.arena.end(), 0xAB);
        std::fill(run.rt.heap.begin(), run.rt.heap.end(), 0xAB);
        run.machine.free_memory = free;
        Image shorter;
        shorter.code.op(0);
        EXPECT_EQ(run_program_bytes(run.rt, shorter.bytes(), std::nullopt).exit_status, 0) << free;
        ASSERT_EQ(run.rt.code_size, 1u);
        EXPECT_EQ(run.rt.code.size(), Runtime::kCodeBufferSize);
        EXPECT_EQ(std::count(run.rt.code.begin() + 1, run.rt.code.end(), 0), Runtime::kCodeBufferSize - 1) << free;
        EXPECT_EQ(run.rt.arena.size(), free == 10000 ? 3500u : 65535u);
        EXPECT_EQ(std::count(run.rt.arena.begin(), run.rt.arena.end(), 0), run.rt.arena.size()) << free;
        EXPECT_EQ(std::count(run.rt.heap.begin(), run.rt.heap.end(), 0), run.rt.heap.size()) << free;
    }
}

TEST(Loader, TruncatedImagesAreRefusedWithError235) {
    Image image;
    image.int_consts = {1, 2, 3};
    image.code.op(0);
    const std::string whole = image.bytes();
    // The cuts leave nothing at all, only the leading zero block, a part of the fixed fields, and
    // everything but the last code byte.
    for (size_t keep : {size_t{0}, size_t{19697}, size_t{19697 + 10}, whole.size() - 1}) {
        platform::Machine machine;
        auto stdio = std::make_unique<platform::MemoryStdio>();
        // Keeps a plain pointer to the recorder, because the move below empties the owning one.
        auto* out = stdio.get();
        machine.stdio = std::move(stdio);
        Runtime rt(machine);
        const RunResult r = run_program_bytes(rt, whole.substr(0, keep), std::nullopt);
        EXPECT_EQ(r.exit_status, 235) << keep;
        EXPECT_EQ(out->output, "Error #235\n") << keep;
    }
}

TEST(Loader, MoreThanTwentyUserFunctionsAreRefused) {
    Image image;
    // One more than the limit of 20, so this is the smallest count that must fail.
    for (int i = 0; i < 21; ++i) image.functions.push_back({0, 3});
    InProcessRun run{image};
    EXPECT_EQ(run.result.exit_status, 236);
    EXPECT_EQ(run.out(), "Error #236\n");
}

TEST(Loader, ConstantsAreConvertedFromTheirText) {
    Image image;
    image.int_consts = {5, -7, 70000};
    image.long_consts = {-2000000000, 123456};
    image.real_consts = {0.5, -1e10, 3.25};
    image.string_consts = {"HELLO", ""};
    InProcessRun run{image};
    ASSERT_EQ(run.rt.int_consts.size(), 3u);
    EXPECT_EQ(run.rt.int_consts[0], 5);
    EXPECT_EQ(run.rt.int_consts[1], -7);
    EXPECT_EQ(run.rt.int_consts[2], 4464);  // 70000 truncated to 16 bits
    EXPECT_EQ(run.rt.long_consts[0], -2000000000);
    EXPECT_FLOAT_EQ(run.rt.real_consts[1], -1e10f);
    // Three descriptors of six bytes: the unused entry 0, "HELLO" and the empty string.
    EXPECT_EQ(run.rt.string_consts.size(), 18u);
    EXPECT_EQ(run.rt.string_pool.size(), 6u);  // text plus its zero byte
}

TEST(Loader, MissingFileIsError235) {
    platform::Machine machine;
    auto stdio = std::make_unique<platform::MemoryStdio>();
    auto* out = stdio.get();
    machine.stdio = std::move(stdio);
    Runtime rt(machine);
    const RunResult r = run_program(rt, "no/such/file.exe", std::nullopt);
    EXPECT_EQ(r.exit_status, 235);
    EXPECT_EQ(out->output, "Error #235\n");
}

TEST(Loader, CommandLineArgumentTurnsLineFeedsIntoBlanks) {
    InProcessRun run{Image{}, "", 600000, std::string("a\nb")};
    EXPECT_STREQ(run.rt.command_line, "a b");
    // An argument of 300 characters is cut to 136 and still ends in a zero byte, which the
    // conversion to std::string relies on.
    InProcessRun longer{Image{}, "", 600000, std::string(300, 'x')};
    EXPECT_EQ(std::string(longer.rt.command_line).size(), 136u);
}

}  // namespace
}  // namespace vex::test
