// Feeds arbitrary program images to the loader and the dispatcher: whatever
// the bytes, a run must end with a status, never crash, leak or hang.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/machine.h"
#include "runtime/core/entry.h"

namespace {

// An arbitrary program may delete, write or run whatever it names: its C:
// is a scratch folder of its own, and it runs no host commands (each would
// also be a fork and an exec, which made runs of shell statements hang the
// fuzzer for minutes). What it prints goes nowhere: the default printer file
// in the current folder grew by megabytes over a campaign.
void confine(vex::platform::Machine& machine) {
    static const std::string scratch = [] {
        char templ[] = "/tmp/vex-fuzz-runtime-XXXXXX";
        if (!mkdtemp(templ)) std::abort();
        return std::string(templ);
    }();
    vex::platform::DosOptions options;
    options.drive_dirs[2] = scratch;
    options.no_shell = true;
    std::string problem;
    if (!machine.dos.configure(options, problem)) std::abort();
    machine.printer.set_target("/dev/null");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file(19697, '\0');
    file.append(reinterpret_cast<const char*>(data), size);
    vex::platform::Machine machine;
    machine.stdio = std::make_unique<vex::platform::MemoryStdio>("x");
    confine(machine);
    vex::Runtime rt(machine, vex::RunOptions{20000, false});
    vex::run_program_bytes(rt, file, std::string("fuzz"));
    return 0;
}
