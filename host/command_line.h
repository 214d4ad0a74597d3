// The runvex command line: options, then FILE, then the optional ARGUMENT.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/front_end_choice.h"
#include "host/headless/headless_options.h"
#include "host/option_spec.h"
#include "host/terminal/terminal_options.h"
#include "host/window/window_options.h"
#include "platform/dos/dos_options.h"
#include "platform/machine.h"
#include "platform/serial/serial_options.h"
#include "platform/sound/sound_options.h"
#include "runtime/core/runtime.h"

namespace vex::host {

enum class Action { Run, Help, Version, List, Info };

struct CommandLine {
    Action action = Action::Run;
    std::optional<std::string> program;   // launcher file with the program image
    std::optional<std::string> argument;  // the program's command-line string
    RunOptions run;
    FrontEndKind frontend = FrontEndKind::Auto;  // --frontend=window|terminal|headless|auto
    WindowOptions window;
    TerminalOptions terminal;
    HeadlessOptions headless;             // front end, keys, dumps, printer, mouse, clock
    platform::DosOptions dos;             // drive folders, the command interpreter
    platform::SerialOptions serial;       // what COM1 and COM2 are attached to
    platform::SoundOptions sound;         // sound card, audio device, audio file
    uint32_t free_memory = 600000;
};

// False with `problem` set when the command line is not understood.
bool parse_command_line(const std::vector<std::string_view>& args, CommandLine& cl, std::string& problem);

// The runtime's own options (help, version, listing, limits, trace); the
// front ends and devices declare theirs beside their parse functions.
OptionSpecs runtime_option_specs();

// What --help prints: usage, then every option of every part.
std::string help_text();

// --help, --version, --list, --info: prints and returns the exit status.
int run_action(const CommandLine& cl);

// The machine the program runs on, with the front end the options ask for
// (nullptr, with the reason on standard error, when that one cannot open).
std::unique_ptr<platform::Machine> make_machine(const CommandLine& cl);

// After the run: dumps and front-end clean-up.
void finish_run(const CommandLine& cl, platform::Machine& machine, Runtime& rt);

}  // namespace vex::host
