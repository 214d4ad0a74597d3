// The machine's character devices behind DOS's device names: the console
// (DOS standard output, and the keyboard read a line at a time with echo,
// as DOS reads CON), the printer and the two serial ports.
#pragma once
#include <string>

#include "platform/dos/dos_devices.h"

namespace vex::platform {

struct Machine;

class MachineDevices final : public CharacterDevices {
public:
    explicit MachineDevices(Machine& machine) : machine_(machine) {}
    void write(DosDevice device, const uint8_t* bytes, size_t n) override;
    size_t read(DosDevice device, uint8_t* bytes, size_t n) override;

    // The longest line the console takes, its CR LF included.
    static constexpr size_t kConsoleLine = 128;

private:
    // Reads a line from the keyboard into line_: false at the end of input.
    bool read_console_line();

    Machine& machine_;
    std::string line_;
    size_t line_pos_ = 0;
};

}  // namespace vex::platform
