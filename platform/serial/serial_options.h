// Command-line options of the serial ports: --com1=SPEC and --com2=SPEC.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace vex::platform {

struct SerialOptions {
    // Per port: none, pty, pty:LINK, a device path, tcp:HOST:PORT or listen:[HOST:]PORT.
    std::array<std::string, 2> specs{"none", "none"};
};

// Takes one argument if it is a serial option; false for any other. A
// malformed one sets `problem` (and returns true).
bool parse_serial_option(std::string_view arg, SerialOptions& options, std::string& problem);

// Usage lines for --help.
const char* serial_options_usage();

}  // namespace vex::platform
