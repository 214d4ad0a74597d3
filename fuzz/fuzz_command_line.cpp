// Feeds arbitrary command lines (words separated by zero bytes) to the
// option parser of runvex and of vexasm: every command line is taken or
// refused with a reason, a second parse gives the same answer (getopt keeps
// global state), and whatever is taken is one of the declared options.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/command_line.h"
#include "host/option_parser.h"

namespace {

constexpr size_t kMaxWords = 64;

constexpr vex::host::OptionSpec kAssemblerLike[] = {
    {"output", true, " FILE", "", 'o'},
    {"image-only", false, "", ""},
    {"help", false, "", "", 'h'},
};

std::string outcome(const std::vector<std::string_view>& args, const std::vector<vex::host::OptionSpecs>& tables,
                    vex::host::OperandOrder order) {
    vex::host::ParsedArguments parsed;
    std::string problem;
    if (!vex::host::parse_arguments(args, tables, order, parsed, problem)) {
        if (problem.empty()) __builtin_trap();
        return "refused: " + problem;
    }
    for (const std::string& p : parsed.positional) {
        bool given = false;
        for (std::string_view a : args) given = given || a == p;
        if (!given) __builtin_trap();
    }
    std::string text = "taken:";
    for (const auto& option : parsed.options) {
        bool declared = false;
        for (vex::host::OptionSpecs table : tables) {
            for (const auto& spec : table) declared = declared || &spec == option.spec;
        }
        if (!declared || (!option.spec->takes_value && !option.value.empty())) __builtin_trap();
        text += std::string(" --") + option.spec->name + "=" + option.value;
    }
    for (const std::string& p : parsed.positional) text += " <" + p + ">";
    return text;
}

char g_folder[] = "/tmp/fuzz_command_line.XXXXXX";

void remove_folder() { rmdir(g_folder); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A key-script file named on the command line is read while parsing: only
    // an empty folder of our own is reachable (words with a slash are skipped).
    if (!mkdtemp(g_folder) || chdir(g_folder) != 0) std::abort();
    std::atexit(remove_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> args;
    size_t start = 0;
    while (start <= input.size() && args.size() < kMaxWords) {
        size_t end = input.find('\0', start);
        if (end == std::string_view::npos) end = input.size();
        args.push_back(input.substr(start, end - start));
        if (args.back().find('/') != std::string_view::npos) return 0;
        start = end + 1;
    }

    vex::host::CommandLine first, second;
    std::string problem, again;
    const bool ok = vex::host::parse_command_line(args, first, problem);
    if (!ok && problem.empty()) __builtin_trap();
    if (ok && (first.action == vex::host::Action::List || first.action == vex::host::Action::Info) && !first.program) {
        __builtin_trap();
    }
    if (vex::host::parse_command_line(args, second, again) != ok || again != problem ||
        second.program != first.program || second.argument != first.argument || second.action != first.action) {
        __builtin_trap();
    }

    const std::vector<vex::host::OptionSpecs> runvex_tables = {
        vex::host::runtime_option_specs(), vex::host::headless_option_specs(), vex::host::terminal_option_specs(),
        vex::platform::dos_option_specs()};
    for (auto order : {vex::host::OperandOrder::OptionsFirst, vex::host::OperandOrder::Anywhere}) {
        if (outcome(args, runvex_tables, order) != outcome(args, runvex_tables, order)) __builtin_trap();
        if (outcome(args, {kAssemblerLike}, order) != outcome(args, {kAssemblerLike}, order)) __builtin_trap();
    }
    for (std::string_view word : args) {
        const std::string nearest = vex::host::nearest_option(word.substr(0, 64), runvex_tables);
        if (!nearest.empty() && nearest.find('-') == 0) __builtin_trap();
    }
    return 0;
}
