// Files, folders and whole drives taken away from under a running program by
// another process: the channels already open go on as the host lets them
// (reading what was there, writing into the file under its new name), the
// search in progress ends, later uses of the names get the DOS errors, and
// the run neither crashes nor hangs nor makes anything anew.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace vex::test {
namespace {

struct Harm {
    const char* label;
    const char* command;  // run in the folder that holds drive C: (c) and the test's drive D: (d)
};

// The lines of D:RESULT.TXT without their CR LF, numbers without their blanks.
std::vector<std::string> result_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        while (!line.empty() && line.front() == ' ') line.erase(0, 1);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (line != "\x1a") lines.push_back(line);
    }
    return lines;
}

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

class TakenAway : public ::testing::TestWithParam<Harm> {};

TEST_P(TakenAway, OpenChannelsGoOnAndLaterUsesGetTheirErrors) {
    const std::string dir = make_temp_dir();
    const auto made = run_process(std::string(VEX_VEXASM) + " " +
                                  shell_quote(std::string(VEX_SOURCE_DIR) + "/tests/programs/reliability/vanish.vas") +
                                  " -o " + shell_quote(dir + "/vanish.exe"));
    ASSERT_EQ(made.exit_status, 0) << made.err;
    run_process("cd " + shell_quote(dir) + " && mkdir -p c/SUB d && touch c/SUB/A.TXT c/SUB/B.TXT");
    write_file(dir + "/c/IN.TXT", "first\r\nsecond\r\n");

    // The program says when it has everything open (STEP.TXT) and waits for GO.TXT.
    const auto run =
        run_process("cd " + shell_quote(dir) + " && { timeout 20 " + shell_quote(VEX_RUNVEX) +
                    " --frontend=headless --mirror=off --drive=C:c --drive=D:d vanish.exe </dev/null & } && pid=$! && "
                    "for i in $(seq 1000); do [ -e d/STEP.TXT ] && break; sleep 0.01; done && { " +
                    GetParam().command + "; } && touch d/GO.TXT; wait $pid");
    ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
    run_process("chmod -R u+rwx " + shell_quote(dir));

    const std::vector<std::string> r = result_lines(read_file(dir + "/d/RESULT.TXT"));
    ASSERT_EQ(r.size(), 11u) << read_file(dir + "/d/RESULT.TXT");
    const std::string label = GetParam().label;
    EXPECT_EQ(r[0], "first");
    EXPECT_EQ(r[1], "second") << "the open channel reads on";
    EXPECT_EQ(r[2], "0") << "reading";
    EXPECT_EQ(r[3], "0") << "writing";
    EXPECT_EQ(r[4], "0") << "closing";
    EXPECT_EQ(r[5], "A.TXT");
    EXPECT_TRUE(r[6] == "" || r[6] == "B.TXT") << r[6];
    EXPECT_EQ(r[7], "") << "the search ends";
    if (label == "Unreadable") {
        // Permission bits do not stop the owner's superuser from reading.
        EXPECT_TRUE(r[8] == "0" || r[8] == "1052") << r[8];
    } else {
        EXPECT_EQ(r[8], "1000") << "the name is gone";
    }
    if (label == "DriveFolderRemoved") {
        EXPECT_EQ(r[9], "1000") << "creating a file in a drive that is gone";
        EXPECT_EQ(r[10], "1015") << "making a folder in a drive that is gone";
        EXPECT_FALSE(exists(dir + "/c")) << "the drive's folder was made anew";
    } else {
        EXPECT_EQ(r[9], "0");
        EXPECT_EQ(r[10], "0");
        EXPECT_TRUE(exists(dir + "/c/NEW.TXT"));
    }
    if (label == "Renamed") {
        EXPECT_EQ(read_file(dir + "/c/OUT2.TXT"), "before\r\nafter\r\n\x1a");
    }
    if (label == "Unreadable") {
        EXPECT_EQ(read_file(dir + "/c/OUT.TXT"), "before\r\nafter\r\n\x1a");
    }
}

INSTANTIATE_TEST_SUITE_P(
    ByAnotherProcess, TakenAway,
    ::testing::Values(Harm{"Removed", "rm -r c/IN.TXT c/OUT.TXT c/SUB"},
                      Harm{"Renamed", "mv c/IN.TXT c/IN2.TXT && mv c/OUT.TXT c/OUT2.TXT && mv c/SUB c/SUB2"},
                      Harm{"Unreadable", "chmod 000 c/IN.TXT c/OUT.TXT c/SUB"}, Harm{"DriveFolderRemoved", "rm -r c"}),
    [](const ::testing::TestParamInfo<Harm>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vex::test
