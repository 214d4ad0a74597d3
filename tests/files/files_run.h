// Runs a program of tests/programs/files in-process with drive C: on a
// fresh folder, and opens its variables and the folder to the test.
#pragma once
#include <gtest/gtest.h>

#include <memory>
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

// Calls go in order: put() fills the folder, run() executes a program, then real(), integer(),
// string() and get() look at what it left. rt is null until run(), so the three variable readers
// must not be called earlier. Being declared after machine, rt is destroyed before it.
struct FilesRun {
    std::string c_drive = make_temp_dir();
    std::string d_drive;
    platform::Machine machine;
    platform::MemoryStdio* stdio = nullptr;
    std::unique_ptr<Runtime> rt;
    RunResult result;
    std::string err;

    FilesRun() {
        auto recorder = std::make_unique<platform::MemoryStdio>(std::string("x"));
        // The raw pointer is taken before the recorder moves into the machine. Moving a unique_ptr
        // leaves the object in place, so stdio works as long as the machine keeps this recorder.
        stdio = recorder.get();
        machine.stdio = std::move(recorder);
        platform::DosOptions options;
        // Drives count from A: as 0, so 2 is C: and the 3 in map_d() is D:.
        options.drive_dirs[2] = c_drive;
        std::string problem;
        EXPECT_TRUE(machine.dos.configure(options, problem)) << problem;
    }
    void map_d() {
        d_drive = make_temp_dir();
        platform::DosOptions options;
        options.drive_dirs[3] = d_drive;
        std::string problem;
        EXPECT_TRUE(machine.dos.configure(options, problem)) << problem;
    }
    std::string path(const std::string& name) const { return c_drive + "/" + name; }
    void put(const std::string& name, const std::string& bytes) const { write_file(path(name), bytes); }
    std::string get(const std::string& name) const { return read_file(path(name)); }

    void run(const std::string& program) {
        const std::string source = read_file(std::string(VEX_SOURCE_DIR) + "/tests/programs/files/" + program);
        std::vector<vexasm::Diagnostic> diagnostics;
        const std::string bytes = vexasm::assemble(source, {}, diagnostics);
        // Assembler messages only mark the test as failed; the run still goes on with whatever
        // bytes came back.
        for (const auto& d : diagnostics) ADD_FAILURE() << vexasm::format_diagnostic(d);
        // A second run() gets a new Runtime, so the variables of the earlier one are gone, while
        // the machine and the folder carry over.
        rt = std::make_unique<Runtime>(machine, RunOptions{1000000, false});
        testing::internal::CaptureStderr();
        result = run_program_bytes(*rt, bytes, std::nullopt);
        err = testing::internal::GetCapturedStderr();
    }

    float real(uint16_t index) { return real_var(*rt, kRealVar, index); }
    int16_t integer(uint16_t index) { return int_var(*rt, kIntVar, index); }
    std::string string(uint16_t index) {
        StrBuf text;
        read_descriptor(*rt, string_var(*rt, kStringVar, index), true, text);
        return std::string(text.view());
    }
};

}  // namespace vex::test
