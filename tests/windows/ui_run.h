// Runs a windows test program in-process on a headless machine with a mouse
// driver: keys and clicks from a key script, the screen open to the test.
#pragma once
#include <gtest/gtest.h>

#include <optional>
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

inline std::string windows_program(const std::string& name) {
    return read_file(std::string(VEX_SOURCE_DIR) + "/tests/programs/windows/" + name);
}

struct UiRun {
    platform::Machine machine;
    Runtime rt;
    RunResult result;
    std::string err;

    // `argument` becomes the program's command-line string.
    // `drive_c`, when given, is the host folder of drive C:.
    explicit UiRun(const std::string& source, const std::string& keys = {},
                   const std::optional<std::string>& argument = std::nullopt, const std::string& drive_c = {})
        : rt(machine, RunOptions{2000000, false}) {
        if (!drive_c.empty()) {
            platform::DosOptions options;
            options.drive_dirs[2] = drive_c;
            std::string problem;
            EXPECT_TRUE(machine.dos.configure(options, problem)) << problem;
        }
        std::vector<host::ScriptAction> actions;
        std::string problem;
        EXPECT_TRUE(host::parse_key_script(keys, actions, problem)) << problem;
        machine.front_end = std::make_unique<host::HeadlessFrontEnd>(std::move(actions));
        machine.stdio = std::make_unique<platform::ScreenStdio>(machine);
        machine.clock.set_virtual(true);
        machine.mouse.installed = true;
        std::vector<vexasm::Diagnostic> diagnostics;
        const std::string bytes = vexasm::assemble(source, {}, diagnostics);
        for (const auto& d : diagnostics) ADD_FAILURE() << vexasm::format_diagnostic(d);
        testing::internal::CaptureStderr();
        result = run_program_bytes(rt, bytes, argument);
        err = testing::internal::GetCapturedStderr();
    }

    // Rows first..last (0-based) of the screen as UTF-8, trailing blanks removed.
    std::string rows(int first, int last) const {
        const std::string dump = host::screen_text_dump(machine.screen);
        std::string out;
        size_t start = 0;
        for (int r = 0; r <= last; ++r) {
            const size_t end = dump.find('\n', start);
            if (r >= first) out += dump.substr(start, end - start) + "\n";
            start = end + 1;
        }
        return out;
    }
    uint8_t attr(int r, int c) const { return machine.screen.cell(r, c).attr; }

    int16_t integer(uint16_t index) { return int_var(rt, kIntVar, index); }
    float real(uint16_t index) { return real_var(rt, kRealVar, index); }
    std::string string(uint16_t index) {
        StrBuf out;
        read_descriptor(rt, string_var(rt, kStringVar, index), true, out);
        return std::string(out.view());
    }
};

// Driver units of the text cell at 0-based column c and row r, as {Mouse X Y}.
inline std::string mouse_at(int c, int r) {
    return "{Mouse " + std::to_string(c * 8 + 3) + " " + std::to_string(r * 8 + 3) + "}";
}

}  // namespace vex::test
