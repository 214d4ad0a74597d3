/*
 * Turns the argument words into a CommandLine and carries it out. Parsing checks the words against
 * the option tables of all parts, then hands each option to the runtime's own branch or to the
 * front end or device that takes it. A request for information is then answered on standard
 * output, while a run gets a machine from the first front end that opens, with its drives, serial
 * ports and sound set up. Parsing has to come first, since the later steps rely on its checks, and
 * finish_run needs the machine still alive after the run. Parsing hands its error text back to the
 * caller; the later steps print theirs to standard error.
 */
#include "host/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "host/option_parser.h"
#include "host/program_info.h"
#include "host/whole_file.h"
#include "host/window/window_machine.h"
#include "tools/disasm/lister.h"

namespace vex::host {
namespace {

// Ends at the heading because help_text appends the option tables to it.
constexpr const char* kUsage =
    "usage: runvex [OPTIONS] FILE [ARGUMENT]\n"
    "Runs the program image in FILE, a launcher file (the image follows 19697 bytes of launcher).\n"
    "ARGUMENT becomes the program's command-line string (line feeds read as blanks).\n"
    "Options come before FILE; every option with a value may also be written --option VALUE,\n"
    "and -- ends the options.\n"
    "\n"
    "options:\n";

// Each name needs a branch in apply_runtime_option: one without a branch would be accepted and do
// nothing. The default quoted for free-memory repeats the initial value in CommandLine, so the two
// change together.
constexpr OptionSpec kRuntimeOptions[] = {
    {"help", false, "", "this text", 'h'},
    {"version", false, "", "the runtime's version", 'V'},
    {"list", false, "", "print FILE as a listing in the assembly language instead of running it"},
    {"info", false, "",
     "what FILE holds (launcher kind, image version, table and code sizes, name)\n"
     "instead of running it"},
    {"free-memory", true, "=BYTES", "far memory the emulated DOS reports free (default 600000)"},
    {"max-statements", true, "=N", "end the run after N statements (exit status 124)"},
    {"trace", false, "", "print each statement as it runs"},
    {"general-path", false, "",
     "run the image's code as it stands, statement by statement, instead of\n"
     "translating it first (the same results, slower; for comparisons)"},
    {"frontend", true, "=auto",
     "who shows the run: a window when a display opens, else the terminal when\n"
     "standard output is one, else headless (a key script or a screen dump\n"
     "chooses headless); --frontend=window, terminal or headless insists"},
};

// The order here is the order of the sections in the help. A table added here also needs its
// parser in apply_part_option, or its options end in the "is declared but no part" error.
std::vector<OptionSpecs> option_tables() {
    return {kRuntimeOptions,
            window_option_specs(),
            headless_option_specs(),
            terminal_option_specs(),
            platform::dos_option_specs(),
            platform::serial_option_specs(),
            platform::sound_option_specs()};
}

// Takes decimal digits only, with no sign or blanks. The limit of 19 digits, leading zeros
// included, rules out overflow: 9999999999999999999 still fits in 64 bits. On failure out keeps
// its old value.
bool parse_number(std::string_view text, uint64_t& out) {
    if (text.empty() || text.size() > 19) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    out = v;
    return true;
}

// Tells the tables apart by address, not by name, so spec has to point into kRuntimeOptions
// itself; a copied entry would be sent to the front ends and devices instead.
bool is_runtime_option(const OptionSpec* spec) {
    return spec >= std::begin(kRuntimeOptions) && spec < std::end(kRuntimeOptions);
}

bool apply_runtime_option(std::string_view name, const std::string& value, CommandLine& cl, std::string& problem) {
    uint64_t number = 0;
    // The action options overwrite one another, so the last one given wins: --list --info ends as
    // Info.
    if (name == "help") cl.action = Action::Help;
    else if (name == "version") cl.action = Action::Version;
    else if (name == "list") cl.action = Action::List;
    else if (name == "info") cl.action = Action::Info;
    else if (name == "trace") cl.run.trace = true;
    else if (name == "general-path") cl.run.general_path = true;
    else if (name == "frontend") {
        if (!parse_front_end_name(value, cl.frontend)) {
            problem = "--frontend is window, terminal, headless or auto";
            return false;
        }
    } else if (name == "free-memory") {
        // Zero is accepted here; the upper limit is what the 32-bit free_memory field can hold, so
        // the cast below loses nothing.
        if (!parse_number(value, number) || number > 0xFFFFFFFFu) {
            problem = "--free-memory takes a number of bytes";
            return false;
        }
        cl.free_memory = static_cast<uint32_t>(number);
    } else if (name == "max-statements") {
        if (!parse_number(value, number) || number == 0) {
            problem = "--max-statements takes a positive number";
            return false;
        }
        cl.run.max_statements = number;
    }
    return true;
}

// The front ends and devices parse their options in the --name=VALUE form,
// in the order in which they share some (--frontend, --mouse).
bool apply_part_option(const std::string& arg, CommandLine& cl, std::string& problem) {
    // Bad rejects the command line and Taken ends the search; any other result passes the option
    // on to the next parser.
    const OptionParse window_option = parse_window_option(arg, cl.window, problem);
    if (window_option == OptionParse::Bad) return false;
    if (window_option == OptionParse::Taken) return true;
    const OptionParse terminal_option = parse_terminal_option(arg, cl.terminal, problem);
    if (terminal_option == OptionParse::Bad) return false;
    if (terminal_option == OptionParse::Taken) return true;
    const OptionParse console_option = parse_headless_option(arg, cl.headless, problem);
    if (console_option == OptionParse::Bad) return false;
    if (console_option == OptionParse::Taken) return true;
    // These three return true when the option is theirs, even if its value is wrong, and report
    // the fault through problem alone. So problem must be empty on entry, or a good option would
    // be refused because of old text.
    if (platform::parse_dos_option(arg, cl.dos, problem)) return problem.empty();
    if (platform::parse_serial_option(arg, cl.serial, problem)) return problem.empty();
    if (platform::parse_sound_option(arg, cl.sound, problem)) return problem.empty();
    problem = "option " + arg + " is declared but no part of runvex takes it";
    return false;
}

}  // namespace

OptionSpecs runtime_option_specs() { return kRuntimeOptions; }

std::string help_text() {
    std::string text = kUsage;
    for (OptionSpecs table : option_tables()) text += option_help(table);
    return text + window_keys_help();
}

// Fills cl as it goes, a later option overriding an earlier one, so after a false return cl may be
// partly changed. The caller passes problem in empty, as apply_part_option needs.
bool parse_command_line(const std::vector<std::string_view>& args, CommandLine& cl, std::string& problem) {
    ParsedArguments parsed;
    if (!parse_arguments(args, option_tables(), OperandOrder::OptionsFirst, parsed, problem)) return false;
    for (const ParsedOption& option : parsed.options) {
        // Part options are put back into one word, so --com2 VALUE and --com2=VALUE both reach the
        // serial parser as --com2=VALUE.
        const bool ok = is_runtime_option(option.spec)
                            ? apply_runtime_option(option.spec->name, option.value, cl, problem)
                            : apply_part_option(std::string("--") + option.spec->name +
                                                    (option.spec->takes_value ? "=" + option.value : ""),
                                                cl, problem);
        if (!ok) return false;
    }
    // Words after ARGUMENT are ignored, as the runtime always did.
    if (!parsed.positional.empty()) cl.program = parsed.positional[0];
    // Without an ARGUMENT the optional stays unset, which is distinct from an empty string.
    if (parsed.positional.size() > 1) cl.argument = parsed.positional[1];
    if (cl.action == Action::Run && !check_headless_options(cl.headless, problem)) return false;
    // run_action dereferences cl.program unchecked and relies on this test. A Run without FILE
    // still returns true, so the caller has to deal with that case.
    if ((cl.action == Action::List || cl.action == Action::Info) && !cl.program) {
        problem = std::string(cl.action == Action::List ? "--list" : "--info") + " needs a FILE";
        return false;
    }
    return true;
}

// Not meant for Action::Run, which would fall through to the listing. Help and Version return
// before a file is needed; an unreadable FILE gives status 2.
int run_action(const CommandLine& cl) {
    switch (cl.action) {
    case Action::Help: std::fputs(help_text().c_str(), stdout); return 0;
    case Action::Version: std::printf("runvex %s\n", VEX_VERSION); return 0;
    default: break;
    }
    std::string problem;
    const std::optional<std::string> read = read_whole_file(*cl.program, problem);
    if (!read) {
        std::fprintf(stderr, "runvex: cannot read %s: %s\n", cl.program->c_str(), problem.c_str());
        return 2;
    }
    const std::string& bytes = *read;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const std::string text = cl.action == Action::Info ? describe_program(data, bytes.size())
                                                       : disasm::list_program(data, bytes.size());
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

namespace {

// What every front end's machine gets from the command line.
std::unique_ptr<platform::Machine> configured(std::unique_ptr<platform::Machine> machine, const CommandLine& cl) {
    machine->free_memory = cl.free_memory;
    std::string problem;
    // Stops at the first part that fails, so problem describes that one. The sound setup asks
    // whether the clock is virtual, so the front end must have settled the clock before this.
    if (!machine->dos.configure(cl.dos, problem) || !machine->serial.configure(cl.serial, problem) ||
        !platform::configure_sound(machine->sound, cl.sound, machine->clock.is_virtual(), problem)) {
        std::fprintf(stderr, "runvex: %s\n", problem.c_str());
        return nullptr;
    }
    return machine;
}

}  // namespace

std::unique_ptr<platform::Machine> make_machine(const CommandLine& cl) {
    const HeadlessOptions& h = cl.headless;
    // Only key scripts and screen dumps make auto choose headless; the window and terminal
    // machines are handed h as well.
    const bool headless_options = h.keys || h.keys_file || h.dump_screen || h.dump_screen_attrs || h.dump_screen_png;
    const std::vector<FrontEndKind> candidates =
        front_end_candidates(cl.frontend, current_host_facts(headless_options));
    const std::string title = "runvex " + (cl.program ? *cl.program : std::string());
    std::string problem;
    for (FrontEndKind kind : candidates) {
        std::unique_ptr<platform::Machine> machine;
        // Drops the reason left by the candidate before, so that a later message does not show it.
        problem.clear();
        switch (kind) {
        case FrontEndKind::Window:
            machine = make_window_machine(cl.window, cl.terminal.blink, cl.terminal.mouse, h, title, problem);
            break;
        case FrontEndKind::Terminal:
            machine = make_terminal_machine(cl.terminal, h, problem);
            if (machine) allow_move_to_window(*machine, cl.window, cl.terminal.blink, title);
            break;
        case FrontEndKind::Headless:
        // front_end_candidates resolves Auto before this loop, so the label only completes the
        // switch.
        case FrontEndKind::Auto:
            machine = make_headless_machine(h, problem);
            // parse_command_line checked the script; it changed on disk since.
            if (!machine && candidates.size() > 1) {
                std::fprintf(stderr, "runvex: %s\n", problem.c_str());
                // With several candidates headless is the last, so a plain machine keeps the run
                // going. As the only candidate it stays null and the run does not start.
                machine = std::make_unique<platform::Machine>();
            }
            break;
        }
        // A failed configuration returns nullptr from here without trying the next front end.
        if (machine) return configured(std::move(machine), cl);
        // Auto goes on quietly from a window that cannot open to the next.
        if (candidates.size() == 1 || kind != FrontEndKind::Window)
            std::fprintf(stderr, "runvex: %s\n", problem.c_str());
    }
    // Reached only when a single candidate failed, and its reason has been printed by then.
    return nullptr;
}

// All of these steps run whichever front end showed the program.
void finish_run(const CommandLine& cl, platform::Machine& machine, Runtime&) {
    machine.stdio->flush();
    machine.sound.finish();
    finish_terminal(machine);
    finish_headless(cl.headless, machine);
}

}  // namespace vex::host
