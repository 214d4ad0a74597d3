// Feeds arbitrary program images to the loader and the dispatcher: whatever
// the bytes, a run must end with a status, never crash, leak or hang.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/machine.h"
#include "runtime/core/entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file(19697, '\0');
    file.append(reinterpret_cast<const char*>(data), size);
    vex::platform::Machine machine;
    machine.stdio = std::make_unique<vex::platform::MemoryStdio>("x");
    vex::Runtime rt(machine, vex::RunOptions{20000, false});
    vex::run_program_bytes(rt, file, std::string("fuzz"));
    return 0;
}
