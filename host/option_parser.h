// The option parsing that runvex and vexasm share: getopt_long over the
// options that the parts of the program declare, messages that name the
// nearest real option for a misspelt one, and the help lines.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "host/option_spec.h"

namespace vex::host {

struct ParsedOption {
    const OptionSpec* spec;
    std::string value;  // empty for an option without a value
};

struct ParsedArguments {
    std::vector<ParsedOption> options;     // in command-line order
    std::vector<std::string> positional;   // operands, in order
};

enum class OperandOrder {
    Anywhere,          // options may follow operands (vexasm FILE -o OUT)
    OptionsFirst,      // the first operand ends the options (runvex FILE ARG...)
};

// Parses `args` (without the program name) against every table in `tables`.
// An option declared in several tables is one option; the first declaration
// is the one reported. False with `problem` set on a misspelt, ambiguous or
// incomplete option.
bool parse_arguments(const std::vector<std::string_view>& args, const std::vector<OptionSpecs>& tables,
                     OperandOrder order, ParsedArguments& out, std::string& problem);

// The help lines of one table, aligned: "  -h, --help             this text".
std::string option_help(OptionSpecs table);

// Whether `arg` is "--name=VALUE"; `value` is then VALUE (the front ends'
// options, read again after the parse).
bool option_value(std::string_view arg, std::string_view name, std::string_view& value);

// The option name nearest to `typed` (without dashes), or "" when none is close.
std::string nearest_option(std::string_view typed, const std::vector<OptionSpecs>& tables);

}  // namespace vex::host
