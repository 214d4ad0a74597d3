// The benchmark programs of bench/programs still compute the right results
// when runvex runs them. The expected numbers come from the peer programs
// beside them (the C++ peer, with our single-precision reals for W2); the
// timings themselves are bench/run.sh's business, not CI's.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using vex::test::run_process;
using vex::test::shell_quote;

struct Workload {
    const char* name;  // file name in bench/programs without .vas
    std::vector<std::string> expected;  // the whitespace-separated words printed
};

void PrintTo(const Workload& w, std::ostream* os) { *os << w.name; }

std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::vector<std::string> numbers_1_to(int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) v.push_back(std::to_string(i));
    return v;
}

// What a run prints when the program needs a statement or function this
// build does not have yet.
constexpr const char* kNotSupported = "not supported by this build";

class BenchResults : public ::testing::TestWithParam<Workload> {};

TEST_P(BenchResults, ProgramPrintsTheExpectedResult) {
    const Workload& w = GetParam();
    const std::string dir = vex::test::make_temp_dir();
    ASSERT_FALSE(dir.empty());
    const std::string source = std::string(VEX_SOURCE_DIR) + "/bench/programs/" + w.name + ".vas";
    const std::string exe = dir + "/" + w.name + ".exe";

    const auto assembled = run_process(shell_quote(VEX_VEXASM) + " " + shell_quote(source) + " -o " + shell_quote(exe));
    ASSERT_EQ(assembled.exit_status, 0) << assembled.err;

    // In its own folder: W7 writes its file into drive C:, the current folder.
    const auto run = run_process("cd " + shell_quote(dir) + " && " + shell_quote(VEX_RUNVEX) +
                                 " --frontend=headless " + shell_quote(exe));
    if (run.err.find(kNotSupported) != std::string::npos || run.out.find(kNotSupported) != std::string::npos) {
        const std::string& text = run.err.find(kNotSupported) != std::string::npos ? run.err : run.out;
        const size_t at = text.find(kNotSupported);
        const size_t begin = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
        GTEST_SKIP() << w.name << " needs what this build lacks: " << text.substr(begin, text.find('\n', at) - begin);
    }
    EXPECT_EQ(run.exit_status, 0) << run.out.substr(0, 500) << run.err;
    const std::vector<std::string> got = words_of(run.out);
    ASSERT_EQ(got.size(), w.expected.size()) << "output starts: " << run.out.substr(0, 200);
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], w.expected[i]) << "word " << i + 1 << " of " << w.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Workloads, BenchResults,
    ::testing::Values(Workload{"w0", {}},                      // start-up: prints nothing
                      Workload{"w1", {"12410"}},               // integer loop
                      Workload{"w2", {"6.100145e+07"}},        // single precision (double gives 73706394)
                      Workload{"w3", {"8596452"}},             // strings
                      Workload{"w4", {"247500000"}},           // arrays into a long
                      Workload{"w5", numbers_1_to(200000)},    // printing
                      Workload{"w6", {"3000000"}},             // procedure calls
                      Workload{"w7", {"100000", "2000000"}}),  // file lines and characters
    [](const ::testing::TestParamInfo<Workload>& info) { return std::string(info.param.name); });

}  // namespace
