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

namespace {

constexpr host::OptionSpec kSerialOptions[] = {
    {"com1", true, "=SPEC", "what serial port COM1 is attached to: none (the default: bytes sent are\n"
                            "dropped, nothing arrives), pty (a pseudo-terminal, its path on standard\n"
                            "error), pty:LINK (also a symbolic link LINK to it), a device path such as\n"
                            "/dev/ttyUSB0 (set to the program's rate, framing, DTR and RTS),\n"
                            "tcp:HOST:PORT (connect to a server), listen:[HOST:]PORT (wait for one\n"
                            "client at a time; HOST 127.0.0.1 unless given)"},
    {"com2", true, "=SPEC", "the same for COM2"},
};

}  // namespace

host::OptionSpecs serial_option_specs() { return kSerialOptions; }

}  // namespace vex::platform
