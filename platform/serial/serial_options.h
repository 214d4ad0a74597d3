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

// What a SPEC names, before anything is opened.
struct LineSpec {
    enum class Kind { kNone, kPty, kDevice, kTcp, kListen } kind = Kind::kNone;
    std::string path;  // kPty: the link to make (may be empty); kDevice: the device
    std::string host;  // kTcp, kListen
    std::string port;  // kTcp, kListen
};

// Reads a SPEC; false with `problem` set when it is malformed.
bool parse_line_spec(std::string_view spec, LineSpec& out, std::string& problem);

// Takes one argument if it is a serial option; false for any other. A
// malformed one sets `problem` (and returns true).
bool parse_serial_option(std::string_view arg, SerialOptions& options, std::string& problem);

// The options above, for the command line and --help.
host::OptionSpecs serial_option_specs();

}  // namespace vex::platform
