// Feeds arbitrary bytes to the serial option readers: the option list a
// program gives after COM1: (and to the reconfigure statement), the serial
// channel name, and the --comN= line specs. Whatever comes in, the settings
// stay ones the UART can be programmed with.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/serial/serial_options.h"
#include "runtime/files/serial_channel.h"

namespace {

bool valid_divisor(uint32_t rate, uint16_t divisor) {
    if (divisor == 16) return true;
    return divisor != 0 && (rate == 300 ? divisor == 384 : uint32_t{divisor} * rate == 115200);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    vex::files::SerialSettings settings;
    vex::files::apply_serial_options(text, settings);
    // A second list over the first, as the reconfigure statement applies one.
    vex::files::apply_serial_options(text.substr(size / 2), settings);
    if (settings.dtr > 1 || settings.rts > 1) __builtin_trap();
    if (vex::files::serial_line_control(settings) > 0x3F) __builtin_trap();
    if (!valid_divisor(settings.rate, vex::files::serial_divisor(settings.rate))) __builtin_trap();
    const uint8_t modem = vex::files::serial_modem_control(settings);
    if ((modem & ~0x0B) != 0 || !(modem & 0x08)) __builtin_trap();

    char digit = 0;
    std::string_view options;
    if (vex::files::parse_serial_name(text, digit, options)) {
        if (digit < '0' || digit > '9') __builtin_trap();
        if (options.data() < text.data() || options.data() + options.size() != text.data() + text.size()) __builtin_trap();
    }

    vex::platform::LineSpec spec;
    std::string problem;
    if (!vex::platform::parse_line_spec(text, spec, problem) && problem.empty()) __builtin_trap();
    vex::platform::SerialOptions parsed;
    const std::string arg = "--com2=" + std::string(text);
    if (!vex::platform::parse_serial_option(arg, parsed, problem)) __builtin_trap();
    return 0;
}
