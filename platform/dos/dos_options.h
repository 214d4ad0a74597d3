// Command-line options of the DOS machine: drive folders and the shell switch.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "host/option_spec.h"

namespace vex::platform {

struct DosOptions {
    std::array<std::string, 26> drive_dirs{};  // host folder per drive letter; empty: default
    bool no_shell = false;
};

// Takes one argument if it is a DOS option: --drive=X:DIR (X a letter, DIR a
// host folder) or --no-shell. Returns false for any other argument. A DOS
// option that is malformed sets `problem` to a message (and returns true).
bool parse_dos_option(std::string_view arg, DosOptions& options, std::string& problem);

// The options above, for the command line and --help.
host::OptionSpecs dos_option_specs();

}  // namespace vex::platform
