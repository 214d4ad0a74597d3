// One command-line option as a part of the program declares it: each front
// end and each device keeps a table of these beside its parse function, and
// the command line builds its option table and its help text from them.
#pragma once
#include <span>

namespace vex::host {

struct OptionSpec {
    const char* name;    // long name without the dashes: "keys-file"
    bool takes_value;    // --name=VALUE and --name VALUE
    const char* shown;   // what the help writes after the name: "=FILE", "=off", ""
    const char* help;    // help text; a '\n' starts a continuation line
    char short_name = 0; // -h, or 0 for none
};

using OptionSpecs = std::span<const OptionSpec>;

}  // namespace vex::host
