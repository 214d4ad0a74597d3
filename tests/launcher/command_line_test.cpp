// The runvex command line: the value forms, the end of the options, short
// forms, and the messages for options that are not quite right.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/option_parser.h"

namespace vex::host {
namespace {

// Argument lists written out in the tests go through the launcher's parser, and the resulting
// fields or the exact start of the error text are compared. The helper below bundles success flag,
// settings and message, so a test can check whichever of them its case is about. Two further tests
// walk the option tables of the separate parts to keep them consistent with the parser and with
// each other, and the last one drives the general option parser directly with a small table of its
// own.
struct Parsed {
    bool ok = false;
    CommandLine cl;
    std::string problem;
};

// Each call starts from a default CommandLine and an empty problem, so nothing set by an earlier
// argument list can leak into the next check.
Parsed parse(std::vector<std::string_view> args) {
    Parsed p;
    p.ok = parse_command_line(args, p.cl, p.problem);
    return p;
}

TEST(CommandLine, ValueFormsAndTheEndOfTheOptions) {
    // Three spellings of one command line must give identical results. The third also shortens the
    // option name to --max-st, and its -- is consumed instead of becoming the program.
    for (auto args : std::vector<std::vector<std::string_view>>{
             {"--max-statements=7", "--printer=out.prn", "APP", "ARG"},
             {"--max-statements", "7", "--printer", "out.prn", "APP", "ARG"},
             {"--max-st", "7", "--printer=out.prn", "--", "APP", "ARG"},
         }) {
        const Parsed p = parse(args);
        ASSERT_TRUE(p.ok) << p.problem;
        EXPECT_EQ(p.cl.run.max_statements, 7u);
        EXPECT_EQ(p.cl.headless.printer, "out.prn");
        EXPECT_EQ(p.cl.program, "APP");
        EXPECT_EQ(p.cl.argument, "ARG");
    }
}

TEST(CommandLine, TheFileEndsTheOptions) {
    // What follows the file is the program's, however it looks: the launcher
    // hands on whatever the user typed.
    Parsed p = parse({"APP", "--trace"});
    ASSERT_TRUE(p.ok) << p.problem;
    EXPECT_FALSE(p.cl.run.trace);
    EXPECT_EQ(p.cl.argument, "--trace");

    // Only the first -- is special: the next word is the program although it starts with dashes,
    // and -x after it is an argument, not an unknown option.
    p = parse({"--", "--odd-name", "-x"});
    ASSERT_TRUE(p.ok) << p.problem;
    EXPECT_EQ(p.cl.program, "--odd-name");
    EXPECT_EQ(p.cl.argument, "-x");
}

TEST(CommandLine, ShortFormsAndActions) {
    const std::map<std::string_view, Action> cases = {
        {"-h", Action::Help}, {"--help", Action::Help}, {"-V", Action::Version},
        {"--version", Action::Version}, {"--list", Action::List}, {"--info", Action::Info},
    };
    // APP follows each form because --info is refused without a file, as the last check shows.
    for (const auto& [arg, action] : cases) {
        const Parsed p = parse({arg, "APP"});
        ASSERT_TRUE(p.ok) << arg << ": " << p.problem;
        EXPECT_EQ(p.cl.action, action) << arg;
    }
    EXPECT_EQ(parse({"--info"}).problem, "--info needs a FILE");
}

TEST(CommandLine, OptionsOfEveryPartArriveThere) {
    const Parsed p = parse({"--frontend", "terminal", "--blink", "bright", "--drive", "d:/tmp", "--no-shell",
                            "--keys", "ab", "--clock=virtual", "--mouse", "APP"});
    ASSERT_TRUE(p.ok) << p.problem;
    EXPECT_EQ(p.cl.frontend, FrontEndKind::Terminal);
    EXPECT_EQ(p.cl.terminal.blink, BlinkMode::BrightBackground);
    // The lower-case d: selects the same slot as D, index 3, and only the text after the colon is
    // stored.
    EXPECT_EQ(p.cl.dos.drive_dirs['D' - 'A'], "/tmp");
    EXPECT_TRUE(p.cl.dos.no_shell);
    EXPECT_EQ(p.cl.headless.keys, "ab");
    EXPECT_TRUE(p.cl.headless.virtual_clock);
    EXPECT_TRUE(p.cl.headless.mouse);
}

TEST(CommandLine, MessagesForOptionsThatAreNotQuiteRight) {
    // The --keys case has no APP after it, since the next word would be taken as the value. --dump
    // is refused because it begins more than one option name.
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
        {{"--frnotend=headless", "APP"}, "unknown option '--frnotend'; did you mean '--frontend'?"},
        {{"--trce", "APP"}, "unknown option '--trce'; did you mean '--trace'?"},
        {{"-trace", "APP"}, "unknown option '-trace'; did you mean '--trace'?"},
        {{"--wobble", "APP"}, "unknown option '--wobble'"},
        {{"-x", "APP"}, "unknown option '-x'"},
        {{"--dump", "x", "APP"}, "option '--dump' is ambiguous; it could be '--dump-screen', '--dump-screen-attrs'"},
        {{"--keys"}, "option '--keys' needs a value"},
        {{"--trace=yes", "APP"}, "option '--trace' takes no value"},
        {{"--clock", "sometimes", "APP"}, "--clock is virtual or real"},
        {{"--max-statements", "0", "APP"}, "--max-statements takes a positive number"},
    };
    // Each message begins as given (the list of an ambiguous option grows
    // with the options).
    for (const auto& [args, message] : cases) {
        const Parsed p = parse(args);
        EXPECT_FALSE(p.ok) << args[0];
        EXPECT_EQ(p.problem.substr(0, message.size()), message) << args[0];
    }
}

// Both table tests below cover just the tables listed here, so a part with a new table has to be
// added.
std::vector<OptionSpecs> every_table() {
    return {runtime_option_specs(), headless_option_specs(), terminal_option_specs(), platform::dos_option_specs()};
}

TEST(CommandLine, EveryDeclaredOptionIsTakenBySomePart) {
    // A row added to a part's table without a branch in its parse function
    // (or the other way round) shows up here, naming the option.
    for (OptionSpecs table : every_table()) {
        for (const OptionSpec& spec : table) {
            const std::string option = std::string("--") + spec.name;
            std::vector<std::string_view> args = {option};
            // The value is a placeholder that some options may reject, which is why success is not
            // asserted and only the one message is searched for.
            if (spec.takes_value) args.push_back("C:x");
            args.push_back("APP");
            const Parsed p = parse(args);
            EXPECT_EQ(p.problem.find("no part of runvex takes it"), std::string::npos) << p.problem;
        }
    }
}

TEST(CommandLine, PartsThatShareAnOptionAgreeOnItsValue) {
    std::map<std::string, bool> takes_value;
    for (OptionSpecs table : every_table()) {
        for (const OptionSpec& spec : table) {
            // emplace keeps the first entry when the name is already present, so a later
            // declaration is compared with the first: true followed by false fails.
            const auto [it, fresh] = takes_value.emplace(spec.name, spec.takes_value);
            EXPECT_TRUE(fresh || it->second == spec.takes_value) << "--" << spec.name << " is declared twice, once with "
                                                                    "a value and once without";
        }
    }
}

TEST(OptionParser, OperandsAnywhereKeepTheirOrder) {
    static constexpr OptionSpec kTable[] = {{"output", true, " FILE", "out", 'o'}, {"image-only", false, "", "x"}};
    ParsedArguments parsed;
    std::string problem;
    // OUT goes to -o, --image is short for image-only, and -- makes -c an operand, leaving a.vas,
    // b and -c in order.
    ASSERT_TRUE(parse_arguments({"a.vas", "-o", "OUT", "b", "--image", "--", "-c"}, {kTable}, OperandOrder::Anywhere,
                                parsed, problem))
        << problem;
    EXPECT_EQ(parsed.positional, (std::vector<std::string>{"a.vas", "b", "-c"}));
    ASSERT_EQ(parsed.options.size(), 2u);
    EXPECT_EQ(parsed.options[0].value, "OUT");
    EXPECT_STREQ(parsed.options[1].spec->name, "image-only");
    // Two swapped letters are still near enough for a suggestion; a word resembling no option
    // gives an empty string.
    EXPECT_EQ(nearest_option("outptu", {kTable}), "output");
    EXPECT_EQ(nearest_option("zzzzzz", {kTable}), "");
}

}  // namespace
}  // namespace vex::host
