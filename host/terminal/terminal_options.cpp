#include "host/terminal/terminal_options.h"

#include <unistd.h>

#include <cstdlib>

#include "host/terminal/terminal_front_end.h"
#include "platform/video/screen_stdio.h"

namespace vex::host {
namespace {

// The window front end is not part of this build; once it is, a display
// makes --frontend=auto choose it over the terminal.
constexpr bool kWindowFrontEndBuilt = false;

bool value_of(std::string_view arg, std::string_view name, std::string_view& value) {
    if (arg.size() <= name.size() || arg.substr(0, name.size()) != name || arg[name.size()] != '=') return false;
    value = arg.substr(name.size() + 1);
    return true;
}

bool display_available() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

constexpr OptionSpec kTerminalOptions[] = {
    {"frontend", true, "=terminal",
     "the screen in this terminal (the default when standard output is a\n"
     "terminal): colours, box drawing, keys and the mouse; Ctrl-C is Ctrl-Break"},
    {"blink", true, "=bright", "attribute bit 7 as a bright background instead of blinking text"},
    {"no-mouse", false, "", "no mouse driver (the terminal default: a mouse through xterm reporting)"},
};

}  // namespace

OptionParse parse_terminal_option(std::string_view arg, TerminalOptions& opts, std::string& problem) {
    std::string_view v;
    if (arg == "--frontend=terminal") {
        opts.forced = true;
        return OptionParse::Taken;
    }
    if (value_of(arg, "--frontend", v)) {
        opts.forced = false;  // the last --frontend counts
        return OptionParse::NotMine;
    }
    if (value_of(arg, "--blink", v)) {
        if (v == "blink") opts.blink = BlinkMode::Blink;
        else if (v == "bright") opts.blink = BlinkMode::BrightBackground;
        else {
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

bool use_terminal(const TerminalOptions& opts, const HeadlessOptions& headless) {
    if (opts.forced) return true;
    if (headless.frontend != "auto") return false;
    if (headless.keys || headless.keys_file || headless.dump_screen || headless.dump_screen_attrs ||
        headless.dump_screen_png)
        return false;
    if (!::isatty(STDOUT_FILENO)) return false;
    return !(kWindowFrontEndBuilt && display_available());
}

std::unique_ptr<platform::Machine> make_terminal_machine(const TerminalOptions& opts, const HeadlessOptions& shared,
                                                         std::string& problem) {
    std::unique_ptr<TerminalSession> session = TerminalSession::open(problem);
    if (!session) return nullptr;
    auto machine = std::make_unique<platform::Machine>();
    machine->front_end = std::make_unique<TerminalFrontEnd>(std::move(session), opts.blink);
    machine->stdio = std::make_unique<platform::ScreenStdio>(*machine);
    machine->mouse.installed = opts.mouse;
    if (shared.printer) machine->printer.set_target(*shared.printer);
    machine->clock.set_virtual(shared.virtual_clock);
    return machine;
}

void finish_terminal(platform::Machine& machine) {
    if (auto* t = dynamic_cast<TerminalFrontEnd*>(machine.front_end.get())) t->close(machine);
}

}  // namespace vex::host
