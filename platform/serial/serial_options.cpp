/*
 * Checks the text given for each serial port and keeps it for later opening. parse_serial_option
 * recognises its argument by prefix and has parse_line_spec test the rest, but stores the raw
 * text: the parsed LineSpec is dropped once it has shown whether the text is well formed. Nothing
 * is opened here, so a well-formed spec can still fail when the line is made. A table at the end
 * describes the same options for the command line and its help.
 */
#include "platform/serial/serial_options.h"

namespace vex::platform {

namespace {

// HOST:PORT split at the last colon; a host in brackets may hold colons.
bool split_host_port(std::string_view text, std::string& host, std::string& port) {
    // With the last colon, "[::1]:4000" gives "[::1]" and "4000", and the brackets then come off
    // to leave "::1".
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return false;
    host = std::string(text.substr(0, colon));
    port = std::string(text.substr(colon + 1));
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // An empty host passes here; callers that need one test for it themselves.
    return !port.empty();
}

}  // namespace

bool parse_line_spec(std::string_view spec, LineSpec& out, std::string& problem) {
    // substr cuts its count to what is there, so a spec shorter than the prefix just compares
    // unequal.
    const auto starts = [&](std::string_view prefix) { return spec.substr(0, prefix.size()) == prefix; };
    out = LineSpec{};
    if (spec == "none") return true;
    if (spec == "pty") {
        out.kind = LineSpec::Kind::kPty;
        return true;
    }
    if (starts("pty:")) {
        if (spec.size() == 4) {
            problem = "pty: wants the path of a link after the colon";
            return false;
        }
        out.kind = LineSpec::Kind::kPty;
        out.path = std::string(spec.substr(4));
        return true;
    }
    if (starts("tcp:")) {
        if (!split_host_port(spec.substr(4), out.host, out.port) || out.host.empty()) {
            problem = "tcp: wants HOST:PORT, as in tcp:localhost:4000";
            return false;
        }
        out.kind = LineSpec::Kind::kTcp;
        return true;
    }
    if (starts("listen:")) {
        const std::string_view rest = spec.substr(7);
        if (rest.find(':') == std::string_view::npos) {
            out.host = "127.0.0.1";  // this machine only, unless a host is given
            out.port = std::string(rest);
        } else if (!split_host_port(rest, out.host, out.port)) {
            // rest has a colon here, so the split failed on an empty port, as in
            // "listen:localhost:".
            out.host.clear();
        }
        if (out.host.empty() || out.port.empty()) {
            problem = "listen: wants [HOST:]PORT, as in listen:4000 or listen:0.0.0.0:4000";
            return false;
        }
        out.kind = LineSpec::Kind::kListen;
        return true;
    }
    // An empty spec matches no form above and would otherwise pass as a device with an empty path.
    if (spec.empty()) {
        problem = "wants none, pty, pty:LINK, a device path, tcp:HOST:PORT or listen:[HOST:]PORT";
        return false;
    }
    // Whatever matched nothing above is taken as a path, so "PTY" in capitals names a device.
    out.kind = LineSpec::Kind::kDevice;
    out.path = std::string(spec);
    return true;
}

bool parse_serial_option(std::string_view arg, SerialOptions& options, std::string& problem) {
    for (int port = 0; port < 2; ++port) {
        const std::string_view name = port == 0 ? "--com1=" : "--com2=";
        if (arg.substr(0, name.size()) != name) continue;
        const std::string_view spec = arg.substr(name.size());
        LineSpec parsed;
        // Success leaves problem untouched, so the caller should pass it in empty and test it
        // afterwards; the return value only says whose argument it was.
        if (!parse_line_spec(spec, parsed, problem)) problem = std::string(name) + std::string(spec) + ": " + problem;
        options.specs[port] = std::string(spec);
        return true;
    }
    return false;
}

namespace {

// The names stand here without dashes or equals sign, and parse_serial_option spells out the full
// prefixes: a new option needs both.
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
