// Assembles a test program of tests/programs/functions and runs it in-process,
// with the variables it leaves behind open to the test.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "runtime/core/entry.h"
#include "runtime/core/runtime.h"
#include "runtime/core/strings.h"
#include "runtime/core/variables.h"
#include "support/test_support.h"
#include "tools/vexasm/assembler.h"

namespace vex::test {

inline std::string program_source(const std::string& name) {
    return read_file(std::string(VEX_SOURCE_DIR) + "/tests/programs/functions/" + name);
}

struct ProgramRun {
    platform::Machine machine;
    platform::MemoryStdio* stdio = nullptr;
    Runtime rt;
    RunResult result;
    std::string err;  // the host's standard error during the run

    // `c_drive`: the host folder of drive C:, else the current directory;
    // `prepare` changes the machine before the program starts.
    explicit ProgramRun(const std::string& source, std::optional<std::string> argument = std::nullopt,
                        const std::string& c_drive = {},
                        const std::function<void(platform::Machine&)>& prepare = {})
        : rt(machine, RunOptions{1000000, false}) {
        auto recorder = std::make_unique<platform::MemoryStdio>(std::string("x"));
        stdio = recorder.get();
        machine.stdio = std::move(recorder);
        machine.clock.set_virtual(true);
        if (!c_drive.empty()) {
            platform::DosOptions options;
            options.drive_dirs[2] = c_drive;
            std::string problem;
            EXPECT_TRUE(machine.dos.configure(options, problem)) << problem;
        }
        if (prepare) prepare(machine);
        std::vector<vexasm::Diagnostic> diagnostics;
        const std::string bytes = vexasm::assemble(source, {}, diagnostics);
        for (const auto& d : diagnostics) ADD_FAILURE() << vexasm::format_diagnostic(d);
        testing::internal::CaptureStderr();
        result = run_program_bytes(rt, bytes, argument);
        err = testing::internal::GetCapturedStderr();
    }

    float real(uint16_t index) { return real_var(rt, kRealVar, index); }
    int16_t integer(uint16_t index) { return int_var(rt, kIntVar, index); }
    std::string string(uint16_t index) {
        StrBuf text;
        read_descriptor(rt, string_var(rt, kStringVar, index), true, text);
        return std::string(text.view());
    }
    // Elements first..first+count-1 of a one-dimensional long array.
    std::vector<int32_t> longs(uint16_t array, int count) {
        const ArrayDescriptor& a = rt.arrays[array];
        std::vector<int32_t> v;
        for (int i = 0; i < count; ++i) v.push_back(arena_int32(rt, a.start + 3 + 4 * static_cast<uint32_t>(i)));
        return v;
    }
};

}  // namespace vex::test
