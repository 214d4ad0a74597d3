// Every test program and benchmark runs twice, through the translated code
// and through the general path (--general-path), and the two runs must leave
// the same screen, output, files and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "runtime/core/entry.h"
#include "runtime/core/runtime.h"
#include "runtime/core/threaded_ops.h"

#include "support/test_support.h"

namespace vex::test {
namespace {

namespace fs = std::filesystem;

struct RunTrace {
    int exit_status = -1;
    std::string out, err;
    std::map<std::string, std::string> files;  // everything the run left in its folder
};

// A budget of 0 lets the program run to its end.
RunTrace run_in_fresh_folder(const std::string& exe, bool general_path, uint64_t budget) {
    const std::string dir = make_temp_dir();
    fs::copy_file(exe, dir + "/P.EXE");
    const auto r = run_process("cd " + shell_quote(dir) + " && timeout 60 " + shell_quote(VEX_RUNVEX) +
                               " --frontend=headless --clock=virtual" +
                               (budget ? " --max-statements=" + std::to_string(budget) : std::string()) +
                               " --dump-screen=screen.txt --dump-screen-attrs=attrs.txt" +
                               (general_path ? " --general-path" : "") + " P.EXE </dev/null");
    RunTrace t{r.exit_status, r.out, r.err, {}};
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().filename() == "P.EXE") continue;
        t.files[fs::relative(entry.path(), dir).string()] = read_file(entry.path().string());
    }
    return t;
}

std::vector<fs::path> programs() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(VEX_SOURCE_DIR) / "tests/programs")) {
        if (entry.path().extension() == ".vas") found.push_back(entry.path());
    }
#ifdef NDEBUG
    // The benchmarks run the translated loops millions of times; too slow
    // for the sanitizer build, which runs everything else.
    for (const auto& entry : fs::directory_iterator(fs::path(VEX_SOURCE_DIR) / "bench/programs")) {
        if (entry.path().extension() == ".vas") found.push_back(entry.path());
    }
#endif
    std::sort(found.begin(), found.end());
    return found;
}

TEST(TranslatedCode, RunsEveryProgramAsTheGeneralPathDoes) {
    const std::string work = make_temp_dir();
    int compared = 0;
    for (const fs::path& source : programs()) {
        const std::string name = fs::relative(source, VEX_SOURCE_DIR).string();
        const std::string exe = work + "/" + std::to_string(compared) + ".exe";
        const auto assembled =
            run_process(std::string(VEX_VEXASM) + " " + shell_quote(source.string()) + " -o " + shell_quote(exe));
        ASSERT_EQ(assembled.exit_status, 0) << name << ": " << assembled.err;
        // Test programs that wait for a file they do not find here loop on
        // their trapped errors: both runs must stop at the same statement.
        const bool benchmark = name.rfind("bench/", 0) == 0;
        const uint64_t budget = benchmark ? 0 : 100000;
        const RunTrace translated = run_in_fresh_folder(exe, false, budget);
        const RunTrace general = run_in_fresh_folder(exe, true, budget);
        EXPECT_EQ(translated.exit_status, general.exit_status) << name;
        EXPECT_EQ(translated.out, general.out) << name;
        EXPECT_EQ(translated.err, general.err) << name;
        EXPECT_EQ(translated.files, general.files) << name;
        EXPECT_TRUE(translated.files.count("screen.txt")) << name << " left no screen";
        ++compared;
    }
    EXPECT_GE(compared, 40);
}

// The instructions a benchmark's statements were translated into.
std::set<uint16_t> translated_ops(const std::string& workload) {
    const std::string exe = make_temp_dir() + "/" + workload + ".exe";
    const auto assembled = run_process(
        std::string(VEX_VEXASM) + " " +
        shell_quote(std::string(VEX_SOURCE_DIR) + "/bench/programs/" + workload + ".vas") + " -o " + shell_quote(exe));
    EXPECT_EQ(assembled.exit_status, 0) << assembled.err;
    platform::Machine machine;
    machine.stdio = std::make_unique<platform::MemoryStdio>();
    Runtime rt(machine);
    const RunResult result = run_program_bytes(rt, read_file(exe), std::nullopt);
    EXPECT_EQ(result.exit_status, 0) << workload;
    std::set<uint16_t> ops;
    for (const auto& statement : rt.threaded.statements) {
        for (const ThreadedInsn& insn : statement) ops.insert(insn.op);
    }
    return ops;
}

// The benchmarks' hot statements, each made of its typed instructions (a
// silent fallback to a handler or a general form would be correct but slow): the string loop's left, mid, len, asc and
// fix; the call with two 16-bit arguments into a body on its locals, and its return; the single- precision update by a
// product and a sum.
TEST(TranslatedCode, RunsTheBenchmarksHotStatementsTyped) {
    const struct {
        const char* workload;
        std::vector<uint16_t> ops;
    } cases[] = {
        {"w3", {kTStoreLeft, kTStoreMid, kTFnLen, kTFnAsc, kTFnFix}},
        {"w6", {kTCallDirect, kTIAddLocalsStore, kTCopyLocal16, kTReturn}},
        {"w2", {kTRMulAddFToF}},
    };
    for (const auto& c : cases) {
        const std::set<uint16_t> ops = translated_ops(c.workload);
        for (const uint16_t op : c.ops) EXPECT_TRUE(ops.count(op)) << c.workload << ": instruction " << op;
    }
}

}  // namespace
}  // namespace vex::test
