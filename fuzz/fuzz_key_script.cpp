// Feeds arbitrary bytes to the key-script parser and the UTF-8 decoder it
// uses: any script is either parsed or refused with a reason, never crashes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    std::vector<vex::host::ScriptAction> actions;
    std::string problem;
    if (!vex::host::parse_key_script(script, actions, problem) && problem.empty()) __builtin_trap();
    size_t i = 0;
    while (i < script.size()) {
        const size_t before = i;
        vex::host::next_cp437_char(script, i);
        if (i <= before || i > script.size()) __builtin_trap();
    }
    return 0;
}
