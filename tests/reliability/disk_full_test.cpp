// A disk that fills up under a program writing a sequential, an append and a
// random file: the run ends with runtime error 979 and a message saying which
// channel lost what, and every byte that fitted is on the disk. The disk is a
// 64 KB tmpfs mounted in a mount namespace of the run's own (so nothing stays
// mounted whatever happens); where namespaces are not allowed, a file size
// limit of 64 KB stands in for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/test_support.h"

namespace vex::test {
namespace {

constexpr size_t kDiskBytes = 64 * 1024;

// VEX_TEST_NO_MOUNT=1 takes the file size limit even where mounting works, to
// try that path.
bool can_mount_tmpfs() {
    static const bool can =
        std::getenv("VEX_TEST_NO_MOUNT") == nullptr &&
        run_process("d=$(mktemp -d) && unshare -m mount -t tmpfs -o size=4k tmpfs \"$d\"; s=$?; rmdir \"$d\"; exit $s")
                .exit_status == 0;
    return can;
}

struct FillCase {
    const char* program;
    const char* file;
    const char* before;  // the file as it was before the run, or nullptr
};

// "line 1 \r\n", "line 2 \r\n", ... as the program prints them.
std::string numbered_lines(size_t at_least) {
    std::string text;
    for (size_t n = 1; text.size() < at_least; ++n) text += "line " + std::to_string(n) + " \r\n";
    return text;
}

// Records of 32 bytes: the number with its leading blank, then blanks.
std::string numbered_records(size_t at_least) {
    std::string data;
    for (size_t n = 1; data.size() < at_least; ++n) {
        std::string record = " " + std::to_string(n);
        record.resize(32, ' ');
        data += record;
    }
    return data;
}

class DiskFull : public ::testing::TestWithParam<FillCase> {};

TEST_P(DiskFull, EndsTheRunWithEveryByteThatFittedOnTheDisk) {
    const FillCase& c = GetParam();
    const std::string dir = make_temp_dir();
    const std::string exe = dir + "/fill.exe";
    const auto made =
        run_process(std::string(VEX_VEXASM) + " " +
                    shell_quote(std::string(VEX_SOURCE_DIR) + "/tests/programs/reliability/" + c.program + ".vas") +
                    " -o " + shell_quote(exe));
    ASSERT_EQ(made.exit_status, 0) << made.err;
    const std::string disk = dir + "/disk";
    const std::string kept = dir + "/kept";
    run_process("mkdir " + shell_quote(disk));
    if (c.before) write_file(dir + "/before", c.before);

    const std::string run_there = "cd " + shell_quote(disk) + " && { [ ! -e ../before ] || cp ../before " + c.file +
                                  "; } && " + shell_quote(VEX_RUNVEX) + " --frontend=headless --mirror=off " +
                                  shell_quote(exe) + " </dev/null; status=$?; cp " + c.file + " " + shell_quote(kept) +
                                  "; exit $status";
    std::string command;
    if (can_mount_tmpfs()) {
        command = "unshare -m sh -c " + shell_quote("mount -t tmpfs -o size=" + std::to_string(kDiskBytes) + " tmpfs " +
                                                    shell_quote(disk) + " && " + run_there);
    } else {
        // The ignored signal makes the host refuse the write instead of ending the process.
        command = "trap '' XFSZ; prlimit --fsize=" + std::to_string(kDiskBytes) + " sh -c " + shell_quote(run_there);
    }
    const auto run = run_process(command);
    EXPECT_EQ(run.exit_status, 979 & 0xFF) << run.out << run.err;
    EXPECT_NE(run.err.find("data for file channel 1 was not written: the disk is full"), std::string::npos) << run.err;

    const std::string data = read_file(kept);
    const std::string before = c.before ? std::string(c.before, std::string(c.before).size() - 1) : "";
    const std::string expected =
        before + (std::string(c.program) == "fill_random" ? numbered_records(kDiskBytes) : numbered_lines(kDiskBytes));
    // The disk really filled: nothing the program wrote was held back.
    EXPECT_GT(data.size(), kDiskBytes - 4096);
    ASSERT_LE(data.size(), expected.size());
    EXPECT_TRUE(data == expected.substr(0, data.size()))
        << "first difference at byte "
        << std::mismatch(data.begin(), data.end(), expected.begin()).first - data.begin();
}

INSTANTIATE_TEST_SUITE_P(EveryWritingMode, DiskFull,
                         ::testing::Values(FillCase{"writer", "OUT.TXT", nullptr},
                                           // Append writes over the end marker of the file it finds.
                                           FillCase{"fill_append", "OUT.TXT", "written before\r\n\x1a"},
                                           FillCase{"fill_random", "OUT.DAT", nullptr}),
                         [](const ::testing::TestParamInfo<FillCase>& info) {
                             return std::string(info.param.program);
                         });

}  // namespace
}  // namespace vex::test
