#include "platform/serial/serial_options.h"

namespace vex::platform {

bool parse_serial_option(std::string_view arg, SerialOptions& options, std::string& problem) {
    for (int port = 0; port < 2; ++port) {
        const std::string_view name = port == 0 ? "--com1=" : "--com2=";
        if (arg.substr(0, name.size()) != name) continue;
        const std::string_view spec = arg.substr(name.size());
        if (spec.empty()) {
            problem = std::string(name) + " wants none, pty, pty:LINK, a device path, tcp:HOST:PORT or listen:[HOST:]PORT";
        }
        options.specs[port] = std::string(spec);
        return true;
    }
    return false;
}

const char* serial_options_usage() {
    return "  --com1=SPEC, --com2=SPEC\n"
           "                  what the serial port is attached to: none (the default: bytes sent are\n"
           "                  dropped, nothing arrives), pty (a pseudo-terminal, its path on standard\n"
           "                  error), pty:LINK (also a symbolic link LINK to it), a device path such as\n"
           "                  /dev/ttyUSB0 (set to the program's rate, framing, DTR and RTS),\n"
           "                  tcp:HOST:PORT (connect to a server), listen:[HOST:]PORT (wait for one\n"
           "                  client at a time; HOST 127.0.0.1 unless given)\n";
}

}  // namespace vex::platform
