// DOS standard input and output on a machine with a text screen: output goes
// through the BIOS teletype onto the screen (and the screen's mirror), input
// comes from the keyboard, as on the PC.
#pragma once
#include "platform/dos_stdio.h"

namespace vex::platform {

struct Machine;

class ScreenStdio final : public DosStdio {
public:
    explicit ScreenStdio(Machine& machine) : machine_(machine) {}
    // A line feed is preceded by a carriage return, as DOS text output does.
    void write(std::string_view bytes) override;
    // The character code of the next key; waits for one; -1 when no key will ever come.
    int read_char() override;
    void flush() override;

private:
    Machine& machine_;
};

}  // namespace vex::platform
