// Command-line options of the serial ports: --com1=SPEC and --com2=SPEC.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "host/option_spec.h"

namespace vex::platform {

struct SerialOptions {
    // Per port: none, pty, pty:LINK, a device path, tcp:HOST:PORT or listen:[HOST:]PORT.
    std::array<std::string, 2> specs{"none", "none"};
};

// Takes one argument if it is a serial option; false for any other. A
// malformed one sets `problem` (and returns true).
bool parse_serial_option(std::string_view arg, SerialOptions& options, std::string& problem);

// The options above, for the command line and --help.
host::OptionSpecs serial_option_specs();

}  // namespace vex::platform
