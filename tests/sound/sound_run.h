// Runs a small program in-process on a virtual clock with drive C: on a
// fresh folder, recording everything the machine sounds.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "runtime/core/entry.h"
#include "runtime/core/runtime.h"
#include "runtime/core/variables.h"
#include "support/test_support.h"
#include "tools/vexasm/assembler.h"

namespace vex::test {

class RecordingSink : public platform::AudioSink {
public:
    explicit RecordingSink(std::vector<int16_t>& out) : out_(out) {}
    void write(const int16_t* s, size_t n) override { out_.insert(out_.end(), s, s + n); }

private:
    std::vector<int16_t>& out_;
};

struct SoundRun {
    std::string c_drive = make_temp_dir();
    std::vector<int16_t> heard;
    std::unique_ptr<platform::Machine> machine = std::make_unique<platform::Machine>();
    std::unique_ptr<Runtime> rt;
    RunResult result;
    uint64_t end_ms = 0;  // the machine's time when the run ended

    // `record`: keep what is heard (a run far into the day would record hours of silence).
    explicit SoundRun(bool record = true) {
        machine->stdio = std::make_unique<platform::MemoryStdio>(std::string("x"));
        machine->clock.set_virtual(true);
        platform::DosOptions options;
        options.drive_dirs[2] = c_drive;
        std::string problem;
        EXPECT_TRUE(machine->dos.configure(options, problem)) << problem;
        if (record) machine->sound.add_sink(std::make_unique<RecordingSink>(heard));
    }

    std::string path(const std::string& name) const { return c_drive + "/" + name; }

    // Runs `source`; the sound is finished (recorded in full) afterwards.
    SoundRun& run(const std::string& source) {
        std::vector<vexasm::Diagnostic> diagnostics;
        const std::string bytes = vexasm::assemble(source, {}, diagnostics);
        for (const auto& d : diagnostics) ADD_FAILURE() << vexasm::format_diagnostic(d);
        rt = std::make_unique<Runtime>(*machine, RunOptions{20000000, false});
        testing::internal::CaptureStderr();
        result = run_program_bytes(*rt, bytes, std::nullopt);
        testing::internal::GetCapturedStderr();
        end_ms = machine->clock.elapsed_ms();
        machine->sound.finish();
        return *this;
    }

    float real(uint16_t index) { return real_var(*rt, kRealVar, index); }
};

// Samples at a moment of the virtual clock (ms of the run).
inline int64_t sample_at_ms(uint64_t ms) { return static_cast<int64_t>(ms * 441 / 10); }

// The first ms of the day at which the BIOS tick count reaches `tick`.
inline uint64_t ms_of_tick(uint64_t tick) { return (tick * 86400000 + 1573040 - 1) / 1573040; }

}  // namespace vex::test
