// Runs a console test program in-process on a headless machine: keys from a
// key script, the screen and the mirrored output open to the test.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_front_end.h"
#include "host/headless/key_script.h"
#include "host/headless/screen_dump.h"
#include "platform/machine.h"
#include "platform/video/screen_stdio.h"
#include "runtime/core/entry.h"
#include "runtime/core/runtime.h"
#include "runtime/core/strings.h"
#include "runtime/core/variables.h"
#include "support/test_support.h"
#include "tools/vexasm/assembler.h"

namespace vex::test {

inline std::string console_program(const std::string& name) {
    return read_file(std::string(VEX_SOURCE_DIR) + "/tests/programs/console/" + name);
}

// The constructor does the whole run: it sets up the machine, assembles and runs the source, then
// collects both outputs. The methods below therefore read the state left at the program's end.
// `machine` is declared before `rt` because `rt` is constructed from it and members are built in
// declaration order.
struct ConsoleRun {
    platform::Machine machine;
    Runtime rt;
    RunResult result;
    std::string mirrored;  // what the mirror wrote (UTF-8)
    std::string err;

    // `keys`: a key script; `prepare` changes the machine before the start.
    explicit ConsoleRun(const std::string& source, const std::string& keys = {},
                        const std::function<void(platform::Machine&)>& prepare = {},
                        const std::function<void(Runtime&)>& prepare_runtime = {})
        : rt(machine, RunOptions{2000000, false}) {
        std::vector<host::ScriptAction> actions;
        std::string problem;
        // A faulty script is recorded as a test failure, but the constructor carries on with
        // whatever actions were parsed.
        EXPECT_TRUE(host::parse_key_script(keys, actions, problem)) << problem;
        machine.front_end = std::make_unique<host::HeadlessFrontEnd>(std::move(actions));
        machine.stdio = std::make_unique<platform::ScreenStdio>(machine);
        machine.clock.set_virtual(true);
        std::FILE* out = std::tmpfile();
        machine.mirror.set_output(out);
        // The hooks come after the defaults, so a test can replace the front end, the stdio or the
        // clock setting chosen above.
        if (prepare) prepare(machine);
        if (prepare_runtime) prepare_runtime(rt);
        std::vector<vexasm::Diagnostic> diagnostics;
        const std::string bytes = vexasm::assemble(source, {}, diagnostics);
        for (const auto& d : diagnostics) ADD_FAILURE() << vexasm::format_diagnostic(d);
        testing::internal::CaptureStderr();
        result = run_program_bytes(rt, bytes, std::nullopt);
        err = testing::internal::GetCapturedStderr();
        // The mirror lets go of the stream before it is closed below, so it never holds a dead
        // FILE pointer.
        machine.mirror.set_output(nullptr);
        // The same stream was just written to; C asks for a reposition before reading, and reading
        // has to begin at the first byte.
        std::rewind(out);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) mirrored.append(buf, n);
        std::fclose(out);
    }

    // Row r (0-based) of the screen as UTF-8, trailing blanks removed.
    std::string row(int r) const {
        // Skips r newlines, then cuts at the next one: in "ab\ncd\n" row 1 starts at 3 and ends at
        // 5, giving "cd". r must be a row the dump has.
        const std::string dump = host::screen_text_dump(machine.screen);
        size_t start = 0;
        for (int i = 0; i < r; ++i) start = dump.find('\n', start) + 1;
        return dump.substr(start, dump.find('\n', start) - start);
    }
    uint8_t attr(int r, int c) const { return machine.screen.cell(r, c).attr; }

    float real(uint16_t index) { return real_var(rt, kRealVar, index); }
    int16_t integer(uint16_t index) { return int_var(rt, kIntVar, index); }
    int32_t long_value(uint16_t index) { return long_var(rt, kLongVar, index); }
    std::string string(uint16_t index) {
        StrBuf out;
        read_descriptor(rt, string_var(rt, kStringVar, index), true, out);
        return std::string(out.view());
    }
};

}  // namespace vex::test
