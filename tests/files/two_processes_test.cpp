// Two runvex processes on one file: the second sees the first's region
// lock and share mode.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace vex::test {
namespace {

TEST(TwoRuntimes, SeeEachOthersLocksAndShareModes) {
    const std::string dir = make_temp_dir();
    const std::string programs = std::string(VEX_SOURCE_DIR) + "/tests/programs/files/";
    for (const char* name : {"lock_holder", "lock_tryer"}) {
        const auto made = run_process(std::string(VEX_VEXASM) + " " + shell_quote(programs + name + ".vas") + " -o " +
                                      shell_quote(dir + "/" + name + ".exe"));
        ASSERT_EQ(made.exit_status, 0) << made.err;
    }
    write_file(dir + "/SHARED.DAT", std::string(100, 'd'));
    const std::string runvex = shell_quote(VEX_RUNVEX) + " --frontend=headless --mirror=off ";
    // C: is the folder the runtime starts in.
    const std::string script = "cd " + shell_quote(dir) + " && { " + runvex + "lock_holder.exe </dev/null & } ; " +
                               "i=0; while [ ! -e READY.TXT ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done; " +
                               runvex + "lock_tryer.exe </dev/null; echo > DONE.TXT; wait";
    const auto run = run_process(script);
    EXPECT_EQ(run.exit_status, 0) << run.out << run.err;
    EXPECT_EQ(read_file(dir + "/RESULT.DAT"), "lock 1053 open 1052");
    // With the first program gone, both succeed.
    remove((dir + "/RESULT.DAT").c_str());
    const auto alone = run_process("cd " + shell_quote(dir) + " && " + runvex + "lock_tryer.exe </dev/null");
    EXPECT_EQ(alone.exit_status, 0) << alone.err;
    EXPECT_EQ(read_file(dir + "/RESULT.DAT"), "lock 0 open 0");
}

}  // namespace
}  // namespace vex::test

namespace vex::test {
namespace {

TEST(RefusedWrites, EndTheRunWithAMessage) {
    const std::string dir = make_temp_dir();
    const std::string exe = dir + "/big.exe";
    const auto made = run_process(std::string(VEX_VEXASM) + " " +
                                  shell_quote(std::string(VEX_SOURCE_DIR) + "/tests/programs/files/big_write.vas") +
                                  " -o " + shell_quote(exe));
    ASSERT_EQ(made.exit_status, 0) << made.err;
    // A file size limit of 4 KB stands in for a full disk; the ignored
    // signal makes the host refuse the write instead of ending the process.
    const auto run = run_process("cd " + shell_quote(dir) + " && trap '' XFSZ && ulimit -f 4 && exec " +
                                 shell_quote(VEX_RUNVEX) + " --frontend=headless big.exe </dev/null");
    EXPECT_EQ(run.exit_status, 979 & 0xFF) << run.out << run.err;
    EXPECT_NE(run.out.find("runtime error 979"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("data for file channel 1 was not written"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("all written"), std::string::npos);
}

}  // namespace
}  // namespace vex::test
