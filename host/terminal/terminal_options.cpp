/*
 * Turns command-line arguments into terminal settings, builds the machine that runs with them, and
 * puts the terminal back after the run. The parser fills a TerminalOptions one argument at a time,
 * and the factory joins that with the shared headless options. The session is handed to the front
 * end and the front end to the machine, so closing starts from the machine alone.
 */
#include "host/terminal/terminal_options.h"

#include "host/option_parser.h"

#include "host/terminal/terminal_front_end.h"
#include "platform/video/screen_stdio.h"

namespace vex::host {
namespace {

constexpr OptionSpec kTerminalOptions[] = {
    {"frontend", true, "=terminal",
     "the screen in this terminal (auto's choice when standard output is a\n"
     "terminal and no window opens): colours, box drawing, keys and the mouse;\n"
     "Ctrl-C is Ctrl-Break"},
    {"blink", true, "=bright", "attribute bit 7 as a bright background instead of blinking text"},
    {"no-mouse", false, "", "no mouse driver (the terminal default: a mouse through xterm reporting)"},
};

}  // namespace

OptionParse parse_terminal_option(std::string_view arg, TerminalOptions& opts, std::string& problem) {
    std::string_view v;
    if (option_value(arg, "--blink", v)) {
        if (v == "blink") opts.blink = BlinkMode::Blink;
        else if (v == "bright") opts.blink = BlinkMode::BrightBackground;
        else {
            // A value such as fast ends here: opts.blink keeps what it had.
            problem = "--blink is blink or bright";
            return OptionParse::Bad;
        }
        return OptionParse::Taken;
    }
    if (arg == "--mouse") opts.mouse = true;
    else if (arg == "--no-mouse") opts.mouse = false;
    return OptionParse::NotMine;
}

OptionSpecs terminal_option_specs() { return kTerminalOptions; }

std::unique_ptr<platform::Machine> make_terminal_machine(const TerminalOptions& opts, const HeadlessOptions& shared,
                                                         std::string& problem) {
    // The terminal is opened before the machine is made, so a failure leaves no half-built machine
    // behind.
    std::unique_ptr<TerminalSession> session = TerminalSession::open(problem);
    if (!session) return nullptr;
    auto machine = std::make_unique<platform::Machine>();
    machine->front_end = std::make_unique<TerminalFrontEnd>(std::move(session), opts.blink);
    machine->stdio = std::make_unique<platform::ScreenStdio>(*machine);
    // This only sets whether a mouse is there; the front end turns on the terminal's mouse reports
    // later, once the program uses it.
    machine->mouse.installed = opts.mouse;
    if (shared.printer) machine->printer.set_target(*shared.printer);
    machine->clock.set_virtual(shared.virtual_clock);
    machine->graphics.set_adapter(shared.adapter);
    return machine;
}

void finish_terminal(platform::Machine& machine) {
    if (auto* t = dynamic_cast<TerminalFrontEnd*>(machine.front_end.get())) t->close(machine);
}

}  // namespace vex::host
