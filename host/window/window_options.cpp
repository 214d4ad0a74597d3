/*
 * Reads the window's command-line options into a WindowOptions, one argument per call, and
 * supplies the texts for --help. An argument is compared with the options in turn: a known one
 * with a wrong value gives Bad and a message, an unknown one gives NotMine and changes nothing. A
 * later argument overrides an earlier one for the same option.
 */
#include "host/window/window_options.h"

#include "host/option_parser.h"

namespace vex::host {
namespace {

constexpr int kMaxScale = 16;

// --frontend is listed here for the help, but parse_window_option does not handle it and answers
// NotMine.
constexpr OptionSpec kWindowOptions[] = {
    {"frontend", true, "=window", "the screen in a window of the desktop (DISPLAY or WAYLAND_DISPLAY)"},
    {"aspect", true, "=4:3",
     "the window shows the screen as a 4:3 monitor did (default);\n"
     "--aspect=square gives every pixel a square"},
    {"scale", true, "=N",
     "the window opens at N times the screen (1..16; default: what the\n"
     "desktop holds) and the picture grows in whole steps, with black bars;\n"
     "--scale=fit fills the window in any step"},
    {"fullscreen", false, "", "start in fullscreen (Alt+Enter switches)"},
    {"filter", true, "=linear", "smooth scaling instead of sharp pixels (--filter=nearest, the default)"},
};

}  // namespace

OptionParse parse_window_option(std::string_view arg, WindowOptions& opts, std::string& problem) {
    std::string_view v;
    if (option_value(arg, "--aspect", v)) {
        if (v == "4:3") opts.aspect = Aspect::FourThree;
        else if (v == "square") opts.aspect = Aspect::Square;
        else {
            problem = "--aspect is 4:3 or square";
            return OptionParse::Bad;
        }
    } else if (option_value(arg, "--scale", v)) {
        if (v == "fit") {
            // `scale` keeps its earlier value; a number given later switches `fit` off again.
            opts.fit = true;
            return OptionParse::Taken;
        }
        int n = 0;
        for (char c : v) {
            // Testing n before each digit keeps it from overflowing on long input: "999" reaches
            // 99 and stops at the third digit, so n cannot pass 169.
            if (c < '0' || c > '9' || n > kMaxScale) {
                n = -1;
                break;
            }
            n = n * 10 + (c - '0');
        }
        // Catches what the loop lets through: an empty value, 0, and two-digit numbers such as 17.
        // Leading zeros are accepted, so "008" is 8.
        if (v.empty() || n < 1 || n > kMaxScale) {
            problem = "--scale is a whole number from 1 to 16, or fit";
            return OptionParse::Bad;
        }
        opts.scale = n;
        opts.fit = false;
    } else if (arg == "--fullscreen") {
        opts.fullscreen = true;
    } else if (option_value(arg, "--filter", v)) {
        if (v == "nearest") opts.filter = Filter::Nearest;
        else if (v == "linear") opts.filter = Filter::Linear;
        else {
            problem = "--filter is nearest or linear";
            return OptionParse::Bad;
        }
    } else {
        return OptionParse::NotMine;
    }
    return OptionParse::Taken;
}

OptionSpecs window_option_specs() { return kWindowOptions; }

const char* window_keys_help() {
    return "\n"
           "keys the window keeps for itself (they never reach the program):\n"
           "  Alt+Enter              fullscreen on and off\n"
           "  Alt+F12                a screenshot: runvex-N.png in the current folder, as the screen shows\n"
           "  Ctrl+Shift+V           paste the clipboard's text as typed keys (the middle button too)\n"
           "  Ctrl+C, Ctrl+Break     Ctrl-Break; closing the window ends the program the same way\n";
}

}  // namespace vex::host
