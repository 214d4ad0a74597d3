// Two runvex processes add to one record of a shared file under its lock:
// no update may be lost, so the count ends at the sum of their increments.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace vex::test {
namespace {

TEST(SharedRecordFile, NoLockedIncrementIsLost) {
    const std::string dir = make_temp_dir();
    const auto made = run_process(std::string(VEX_VEXASM) + " " +
                                  shell_quote(std::string(VEX_SOURCE_DIR) + "/tests/programs/reliability/increment.vas") +
                                  " -o " + shell_quote(dir + "/inc.exe"));
    ASSERT_EQ(made.exit_status, 0) << made.err;
    write_file(dir + "/COUNTER.DAT", " 0        ");
    const std::string runvex = shell_quote(VEX_RUNVEX) + " --frontend=headless --mirror=off inc.exe </dev/null";
    const auto run = run_process("cd " + shell_quote(dir) + " && { " + runvex + " & } && " + runvex + " && wait $!");
    ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
    const std::string record = read_file(dir + "/COUNTER.DAT");
    ASSERT_GE(record.size(), 10u);
    EXPECT_EQ(std::stol(record.substr(0, 10)), 10000) << record;
}

}  // namespace
}  // namespace vex::test
