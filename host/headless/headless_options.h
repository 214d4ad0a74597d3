// Options of the headless front end and of the console devices every front
// end shares, the machine they build, and the dumps written at exit.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/option_spec.h"
#include "platform/machine.h"

namespace vex::host {

struct HeadlessOptions {
    std::optional<std::string> keys;               // --keys=SCRIPT
    std::optional<std::string> keys_file;          // --keys-file=FILE
    std::optional<std::string> dump_screen;        // --dump-screen=FILE
    std::optional<std::string> dump_screen_attrs;  // --dump-screen-attrs=FILE
    std::optional<std::string> dump_screen_png;    // --dump-screen-png=FILE
    std::optional<std::string> printer;            // --printer=FILE or --printer='|COMMAND'
    bool mouse = false;                            // --mouse / --no-mouse
    bool virtual_clock = false;                    // --clock=virtual|real
    bool mirror = true;                            // --mirror=on|off
    platform::graphics::Adapter adapter = platform::graphics::Adapter::Vga;  // --adapter=vga|ega|cga|none
};

enum class OptionParse { NotMine, Taken, Bad };

// One command-line argument: NotMine leaves it to the caller; Bad sets `problem`.
OptionParse parse_headless_option(std::string_view arg, HeadlessOptions& opts, std::string& problem);

// Whether the options make a machine: the key script can be read and parsed.
bool check_headless_options(const HeadlessOptions& opts, std::string& problem);

// The options above, for the command line and --help.
OptionSpecs headless_option_specs();

// The machine with the headless front end (key script or standard input),
// the mirror on standard output, the printer, mouse and clock as asked.
// nullptr with `problem` set when the key script cannot be read or parsed.
std::unique_ptr<platform::Machine> make_headless_machine(const HeadlessOptions& opts, std::string& problem);

// At exit: the screen dumps the options ask for; printer and mirror written out.
// False when a dump could not be written (the reason is on standard error).
bool finish_headless(const HeadlessOptions& opts, platform::Machine& machine);

}  // namespace vex::host
