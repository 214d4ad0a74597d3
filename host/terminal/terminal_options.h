// Options of the terminal front end, when it is chosen, and the machine it
// shows.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "host/headless/headless_options.h"
#include "host/option_spec.h"
#include "host/terminal/screen_painter.h"
#include "platform/machine.h"

namespace vex::host {

struct TerminalOptions {
    BlinkMode blink = BlinkMode::Blink;  // --blink=blink|bright
    bool mouse = true;                   // --mouse / --no-mouse
};

// One command-line argument, looked at before the headless front end's: Taken
// for --blink; --mouse and --no-mouse are noted but
// left NotMine, since the headless front end takes them too. Bad sets `problem`.
OptionParse parse_terminal_option(std::string_view arg, TerminalOptions& opts, std::string& problem);

// The options above, for the command line and --help.
OptionSpecs terminal_option_specs();

// The machine shown on the terminal, with the console devices the shared
// options set up (printer, clock); nullptr with `problem` set when there is
// no terminal to use.
std::unique_ptr<platform::Machine> make_terminal_machine(const TerminalOptions& opts, const HeadlessOptions& shared,
                                                         std::string& problem);

// After the run: the terminal restored, what standard output and standard
// error received meanwhile shown. Does nothing for other front ends.
void finish_terminal(platform::Machine& machine);

}  // namespace vex::host
