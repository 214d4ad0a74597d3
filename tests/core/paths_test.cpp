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
#include "runtime/core/string_append.h"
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

// What a run leaves of the string heap: every block, the hint and every
// string variable's and temporary's descriptor, beside how the run ended.
struct HeapRun {
    RunResult result;
    std::string output;
    std::vector<uint8_t> heap, strings, temps;
    uint32_t hint = 0;
    bool appends = false;        // a string building statement became its instruction
    bool learnt_layout = false;  // and one of them knew its chains' layout at the end
};

HeapRun run_for_heap(const std::string& source, bool general_path) {
    const std::string exe = make_temp_dir() + "/p.exe";
    const auto assembled = run_process(std::string(VEX_VEXASM) + " " + shell_quote(source) + " -o " + shell_quote(exe));
    EXPECT_EQ(assembled.exit_status, 0) << assembled.err;
    platform::Machine machine;
    machine.stdio = std::make_unique<platform::MemoryStdio>();
    RunOptions options;
    options.general_path = general_path;
    Runtime rt(machine, options);
    HeapRun run;
    run.result = run_program_bytes(rt, read_file(exe), std::nullopt);
    run.output = static_cast<platform::MemoryStdio&>(*machine.stdio).output;
    run.heap.assign(rt.heap.begin(), rt.heap.end());
    run.strings = rt.strings;
    run.temps = rt.string_temps;
    run.hint = rt.heap_hint;
    for (const auto& statement : rt.threaded.statements) {
        for (const ThreadedInsn& insn : statement) run.appends |= insn.op == kTAppendStr;
    }
    for (const StringAppend& plan : rt.threaded.appends) run.learnt_layout |= plan.known;
    return run;
}

// A string variable built from itself writes at the ends of its chains
// instead of copying them, and must leave the heap byte for byte as the
// general path's copies do: in holes, at the heap's end and at the errors
// of a full heap, at the length limit, with other strings changed between.
TEST(TranslatedCode, BuildsStringsInTheHeapAsTheGeneralPathDoes) {
    const std::string dir = std::string(VEX_SOURCE_DIR) + "/";
    const struct {
        const char* program;
        uint16_t error;
    } cases[] = {
        {"tests/programs/paths/string_build.vas", 0},
        {"tests/programs/paths/string_build_cut.vas", 0},
        {"tests/programs/paths/string_build_full.vas", 244},
        {"tests/programs/paths/string_build_full_pieces.vas", 243},
        {"bench/programs/w3.vas", 0},
    };
    for (const auto& c : cases) {
        const HeapRun translated = run_for_heap(dir + c.program, false);
        const HeapRun general = run_for_heap(dir + c.program, true);
        EXPECT_EQ(translated.result.error_code, c.error) << c.program;
        EXPECT_EQ(general.result.error_code, c.error) << c.program;
        EXPECT_EQ(translated.output, general.output) << c.program;
        EXPECT_TRUE(translated.heap == general.heap) << c.program << ": the heap's blocks differ";
        EXPECT_TRUE(translated.strings == general.strings) << c.program << ": a string variable differs";
        EXPECT_TRUE(translated.temps == general.temps) << c.program << ": a temporary differs";
        EXPECT_EQ(translated.hint, general.hint) << c.program;
        EXPECT_TRUE(translated.appends) << c.program << ": the building statements run by their handler";
    }
    // The benchmark's ten builds end with the layout known: they ran in place.
    EXPECT_TRUE(run_for_heap(dir + "bench/programs/w3.vas", false).learnt_layout);
}

}  // namespace
}  // namespace vex::test
