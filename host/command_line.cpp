#include "host/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "host/window/window_machine.h"
#include "tools/disasm/lister.h"

namespace vex::host {
namespace {

constexpr const char* kUsage =
    "usage: runvex [OPTIONS] FILE [ARGUMENT]\n"
    "Runs the program image in FILE, a launcher file (the image follows 19697 bytes of launcher).\n"
    "ARGUMENT becomes the program's command-line string (line feeds read as blanks).\n"
    "\n"
    "options:\n"
    "  --help                 this text\n"
    "  --version              the runtime's version\n"
    "  --list                 print FILE as a listing in the assembly language instead of running it\n"
    "  --frontend=auto        who shows the run: a window when a display opens, else the terminal when\n"
    "                         standard output is one, else headless (a key script or a screen dump\n"
    "                         chooses headless); --frontend=window, terminal or headless insists\n"
    "  --free-memory=BYTES    far memory the emulated DOS reports free (default 600000)\n"
    "  --max-statements=N     end the run after N statements (exit status 124)\n"
    "  --trace                print each statement as it runs\n";

bool value_of(std::string_view arg, std::string_view name, std::string_view& value) {
    if (arg.size() <= name.size() || arg.substr(0, name.size()) != name || arg[name.size()] != '=') return false;
    value = arg.substr(name.size() + 1);
    return true;
}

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

}  // namespace

bool parse_command_line(const std::vector<std::string_view>& args, CommandLine& cl, std::string& problem) {
    std::vector<std::string_view> positional;
    bool options_done = false;
    for (std::string_view arg : args) {
        std::string_view value;
        uint64_t number = 0;
        if (options_done || arg.size() < 2 || arg.substr(0, 2) != "--") {
            positional.push_back(arg);
            continue;
        }
        if (value_of(arg, "--frontend", value)) {
            if (!parse_front_end_name(value, cl.frontend)) {
                problem = "--frontend is window, terminal, headless or auto";
                return false;
            }
            continue;
        }
        const OptionParse window_option = parse_window_option(arg, cl.window, problem);
        if (window_option == OptionParse::Bad) return false;
        if (window_option == OptionParse::Taken) continue;
        const OptionParse terminal_option = parse_terminal_option(arg, cl.terminal, problem);
        if (terminal_option == OptionParse::Bad) return false;
        if (terminal_option == OptionParse::Taken) continue;
        const OptionParse console_option = parse_headless_option(arg, cl.headless, problem);
        if (console_option == OptionParse::Bad) return false;
        if (console_option == OptionParse::Taken) continue;
        if (platform::parse_dos_option(arg, cl.dos, problem)) {
            if (!problem.empty()) return false;
            continue;
        }
        if (arg == "--") options_done = true;
        else if (arg == "--help") cl.action = Action::Help;
        else if (arg == "--version") cl.action = Action::Version;
        else if (arg == "--list") cl.action = Action::List;
        else if (arg == "--trace") cl.run.trace = true;
        else if (value_of(arg, "--free-memory", value)) {
            if (!parse_number(value, number) || number > 0xFFFFFFFFu) {
                problem = "--free-memory takes a number of bytes";
                return false;
            }
            cl.free_memory = static_cast<uint32_t>(number);
        } else if (value_of(arg, "--max-statements", value)) {
            if (!parse_number(value, number) || number == 0) {
                problem = "--max-statements takes a positive number";
                return false;
            }
            cl.run.max_statements = number;
        } else {
            problem = "unknown option " + std::string(arg);
            return false;
        }
    }
    if (!positional.empty()) cl.program = std::string(positional[0]);
    if (positional.size() > 1) cl.argument = std::string(positional[1]);
    if (cl.action == Action::Run && !check_headless_options(cl.headless, problem)) return false;
    if (cl.action == Action::List && !cl.program) {
        problem = "--list needs a FILE";
        return false;
    }
    return true;
}

int run_action(const CommandLine& cl) {
    switch (cl.action) {
    case Action::Help:
        std::fputs(kUsage, stdout);
        std::fputs(window_options_help(), stdout);
        std::fputs(terminal_options_help(), stdout);
        std::fputs(headless_options_help(), stdout);
        std::fputs(platform::dos_options_usage(), stdout);
        return 0;
    case Action::Version: std::printf("runvex %s\n", VEX_VERSION); return 0;
    default: break;
    }
    std::ifstream in(*cl.program, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "runvex: cannot open %s\n", cl.program->c_str());
        return 2;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string listing = disasm::list_program(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::fwrite(listing.data(), 1, listing.size(), stdout);
    return 0;
}

namespace {

// What every front end's machine gets from the command line.
std::unique_ptr<platform::Machine> configured(std::unique_ptr<platform::Machine> machine, const CommandLine& cl) {
    machine->free_memory = cl.free_memory;
    std::string problem;
    if (!machine->dos.configure(cl.dos, problem)) {
        std::fprintf(stderr, "runvex: %s\n", problem.c_str());
        return nullptr;
    }
    return machine;
}

}  // namespace

std::unique_ptr<platform::Machine> make_machine(const CommandLine& cl) {
    const HeadlessOptions& h = cl.headless;
    const bool headless_options = h.keys || h.keys_file || h.dump_screen || h.dump_screen_attrs || h.dump_screen_png;
    const std::vector<FrontEndKind> candidates = front_end_candidates(cl.frontend, current_host_facts(headless_options));
    const std::string title = "runvex " + (cl.program ? *cl.program : std::string());
    std::string problem;
    for (FrontEndKind kind : candidates) {
        std::unique_ptr<platform::Machine> machine;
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
        case FrontEndKind::Auto:
            machine = make_headless_machine(h, problem);
            // parse_command_line checked the script; it changed on disk since.
            if (!machine && candidates.size() > 1) {
                std::fprintf(stderr, "runvex: %s\n", problem.c_str());
                machine = std::make_unique<platform::Machine>();
            }
            break;
        }
        if (machine) return configured(std::move(machine), cl);
        // Auto goes on quietly from a window that cannot open to the next.
        if (candidates.size() == 1 || kind != FrontEndKind::Window) std::fprintf(stderr, "runvex: %s\n", problem.c_str());
    }
    return nullptr;
}

void finish_run(const CommandLine& cl, platform::Machine& machine, Runtime&) {
    machine.stdio->flush();
    finish_terminal(machine);
    finish_headless(cl.headless, machine);
}

}  // namespace vex::host
