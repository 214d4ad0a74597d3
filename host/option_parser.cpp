/*
 * Parses command lines against tables of OptionSpec with getopt_long, and formats the same tables
 * as help text. parse_arguments merges the tables, gives each option a numeric code, and maps the
 * codes getopt_long returns back to their specs. When getopt_long refuses a word, the helpers
 * above it work out a message, with a near name as a suggestion where there is one. getopt keeps
 * its state in globals, so two parses must not run at the same time.
 */
#include "host/option_parser.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace vex::host {
namespace {

// Starting above every one-byte value keeps long options apart from short letters and from the
// codes 1, ':' and '?'.
constexpr int kLongBase = 256;  // getopt_long's value for option i is kLongBase + i
constexpr size_t kHelpColumn = 25;

// An option found in several tables counts once, at its first place; otherwise long_option_problem
// could call a name ambiguous with itself. The result points into the tables, so they must outlive
// it.
std::vector<const OptionSpec*> unique_specs(const std::vector<OptionSpecs>& tables) {
    std::vector<const OptionSpec*> specs;
    for (OptionSpecs table : tables) {
        for (const OptionSpec& spec : table) {
            // Every start runs this over all the options: most names differ in their first letter.
            const bool seen = std::any_of(specs.begin(), specs.end(), [&](const OptionSpec* s) {
                return s->name[0] == spec.name[0] && std::strcmp(s->name, spec.name) == 0;
            });
            if (!seen) specs.push_back(&spec);
        }
    }
    return specs;
}

// Edit distance with adjacent transpositions counted as one edit, since
// swapped letters are the commonest slip in a typed option.
size_t typing_distance(std::string_view a, std::string_view b) {
    // d[i][j] is the distance between the first i characters of `a` and the first j of `b`. Row
    // and column 0 stand for an empty string, where every character is one edit.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // The last two characters are swapped: "mirorr" against "mirror" costs 1 here, where
            // plain substitutions would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// Strips the dashes and the value: "--keys=abc" gives "keys".
std::string_view name_part(std::string_view word) {
    while (!word.empty() && word.front() == '-') word.remove_prefix(1);
    return word.substr(0, word.find('='));
}

// `shown` is the word as the message quotes it, dashes included; `typed` is the bare name to
// compare with the tables.
std::string unknown_option(std::string_view shown, std::string_view typed, const std::vector<OptionSpecs>& tables) {
    std::string problem = "unknown option '" + std::string(shown) + "'";
    const std::string nearest = nearest_option(typed, tables);
    if (!nearest.empty()) problem += "; did you mean '--" + nearest + "'?";
    return problem;
}

// A long option that getopt_long did not take: one that matches nothing, or
// an abbreviation of more than one option.
std::string long_option_problem(std::string_view word, const std::vector<const OptionSpec*>& specs,
                                const std::vector<OptionSpecs>& tables) {
    const std::string_view typed = name_part(word);
    std::vector<std::string_view> candidates;
    for (const OptionSpec* s : specs) {
        // substr stops at the end of a name shorter than `typed`, so such a name simply does not
        // match.
        if (std::string_view(s->name).substr(0, typed.size()) == typed) candidates.push_back(s->name);
    }
    if (candidates.size() > 1) {
        std::string problem = "option '--" + std::string(typed) + "' is ambiguous; it could be";
        for (size_t i = 0; i < candidates.size(); ++i) {
            // Three candidates come out as '--a', '--b' or '--c'.
            problem += (i == 0 ? " '--" : i + 1 == candidates.size() ? " or '--" : ", '--");
            problem += std::string(candidates[i]) + "'";
        }
        return problem;
    }
    return unknown_option(word.substr(0, word.find('=')), typed, tables);
}

// A short option that is not one: often a long option typed with one dash.
std::string short_option_problem(int letter, const std::vector<std::string>& words,
                                 const std::vector<OptionSpecs>& tables) {
    // getopt reads -mouse as a bundle of short letters and may complain of 'm' alone. The first
    // longer single-dash word holding that letter is taken as a whole, so the message can suggest
    // --mouse.
    for (const std::string& w : words) {
        if (w.size() > 2 && w[0] == '-' && w[1] != '-' && w.find(static_cast<char>(letter)) != std::string::npos) {
            return unknown_option(w.substr(0, w.find('=')), name_part(w), tables);
        }
    }
    return "unknown option '-" + std::string(1, static_cast<char>(letter)) + "'";
}

// `code` tells how the option was typed: below kLongBase it is the short letter, otherwise the
// long form.
std::string shown_name(const OptionSpec& spec, int code) {
    if (code < kLongBase && spec.short_name) return std::string("-") + spec.short_name;
    return std::string("--") + spec.name;
}

}  // namespace

std::string nearest_option(std::string_view typed, const std::vector<OptionSpecs>& tables) {
    // Two edits are allowed for short words and a third of the length for longer ones: 2 for 6
    // letters, 4 for 12.
    const size_t allowed = std::max<size_t>(2, typed.size() / 3);
    std::string best;
    size_t best_distance = allowed + 1;
    for (const OptionSpec* s : unique_specs(tables)) {
        const size_t d = typing_distance(typed, s->name);
        // Starting from allowed + 1, a strict comparison lets a distance equal to `allowed`
        // through and keeps the earlier option on a tie. With nothing near enough, `best` stays
        // empty.
        if (d < best_distance) {
            best_distance = d;
            best = s->name;
        }
    }
    return best;
}

// Results are appended to `out`, which after a failure still holds what came before the fault. The
// stored options point to specs in `tables`, which must live as long as `out` is used.
bool parse_arguments(const std::vector<std::string_view>& args, const std::vector<OptionSpecs>& tables,
                     OperandOrder order, ParsedArguments& out, std::string& problem) {
    const std::vector<const OptionSpec*> specs = unique_specs(tables);

    std::vector<option> long_options;
    std::map<int, const OptionSpec*> by_code;
    // '+' stops at the first operand; '-' hands over each operand in its place as code 1. The ':'
    // makes a missing value come back as ':' instead of '?', so the two faults can be told apart.
    std::string short_options = order == OperandOrder::OptionsFirst ? "+:" : "-:";
    for (size_t i = 0; i < specs.size(); ++i) {
        const OptionSpec* s = specs[i];
        const int code = kLongBase + static_cast<int>(i);
        long_options.push_back({s->name, s->takes_value ? required_argument : no_argument, nullptr, code});
        by_code[code] = s;
        if (s->short_name) {
            short_options += s->short_name;
            if (s->takes_value) short_options += ':';
            by_code[s->short_name] = s;
        }
    }
    // getopt_long finds the end of the list by this all-zero entry.
    long_options.push_back({nullptr, 0, nullptr, 0});

    // getopt_long permutes and may keep pointers into the words: own them.
    std::vector<std::string> words;
    words.emplace_back("runvex");
    for (std::string_view a : args) words.emplace_back(a);
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    // The pointers are taken only once all words are in, as a growing vector would move the
    // strings.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    const std::vector<std::string> original(words.begin() + 1, words.end());

    // Keeps getopt from printing its own messages; the text goes to the caller in `problem`.
    opterr = 0;
    optind = 0;  // 0, not 1: getopt starts over, as a second parse in one process needs
    int code;
    while ((code = getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr)) != -1) {
        if (code == 1) {  // an operand met in order
            out.positional.emplace_back(optarg);
            continue;
        }
        if (code == ':') {
            const auto it = by_code.find(optopt);
            problem = "option '" + (it != by_code.end() ? shown_name(*it->second, optopt) : "?") + "' needs a value";
            return false;
        }
        if (code == '?') {
            const auto it = by_code.find(optopt);
            // A known long option was given a value it does not take, as in --mouse=1; optopt then
            // holds its code.
            if (optopt >= kLongBase && it != by_code.end()) {
                problem = "option '--" + std::string(it->second->name) + "' takes no value";
            } else if (optopt == 0) {
                // An optopt of 0 means a long name that is unknown or ambiguous, and optind has
                // already moved past that word.
                problem = long_option_problem(argv[optind - 1], specs, tables);
            } else {
                problem = short_option_problem(optopt, original, tables);
            }
            return false;
        }
        out.options.push_back({by_code.at(code), optarg ? std::string(optarg) : std::string()});
    }
    // What is left stands after "--" or, with OptionsFirst, begins at the first operand.
    for (int i = optind; i < argc; ++i) out.positional.emplace_back(argv[i]);
    return true;
}

std::string option_help(OptionSpecs table) {
    std::string out;
    for (const OptionSpec& s : table) {
        std::string left = "  ";
        if (s.short_name) left += std::string("-") + s.short_name + ", ";
        left += std::string("--") + s.name + s.shown;
        // "  --mouse" is 9 characters and gets 16 blanks to reach column 25. A left part of 25 or
        // more gets two blanks, and its help starts further right.
        left += left.size() < kHelpColumn ? std::string(kHelpColumn - left.size(), ' ') : std::string("  ");
        out += left;
        for (const char* c = s.help; *c; ++c) {
            out += *c;
            // Indents the next line of a help text to the help column, so the tables hold bare
            // line feeds.
            if (*c == '\n') out += std::string(kHelpColumn, ' ');
        }
        out += '\n';
    }
    return out;
}

bool option_value(std::string_view arg, std::string_view name, std::string_view& value) {
    // The name must be followed at once by '=', so a longer option with the same beginning fails.
    // "--keys=" matches with an empty value, while "--keys" alone does not match.
    if (arg.size() <= name.size() || arg.substr(0, name.size()) != name || arg[name.size()] != '=') return false;
    value = arg.substr(name.size() + 1);
    return true;
}

}  // namespace vex::host
