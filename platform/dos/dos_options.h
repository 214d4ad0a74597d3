// Command-line options of the DOS machine: drive folders, the shell switch
// and the line ends of text files.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "host/option_spec.h"

namespace vex::platform {

// What ends a line for the line reader of text files: CR (CR LF) as DOS
// had it, or also a lone LF, as files made on Linux end their lines.
enum class TextLines { kDos, kAny };

struct DosOptions {
    std::array<std::string, 26> drive_dirs{};  // host folder per drive letter; empty: default
    bool no_shell = false;
    TextLines text_lines = TextLines::kDos;
};

// Takes one argument if it is a DOS option: --drive=X:DIR (X a letter, DIR a
// host folder), --no-shell or --text-lines=dos|any. Returns false for any other argument. A DOS
// option that is malformed sets `problem` to a message (and returns true).
bool parse_dos_option(std::string_view arg, DosOptions& options, std::string& problem);

// The options above, for the command line and --help.
host::OptionSpecs dos_option_specs();

}  // namespace vex::platform
