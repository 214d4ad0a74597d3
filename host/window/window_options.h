// Options of the window front end.
#pragma once
#include <string>
#include <string_view>

#include "host/headless/headless_options.h"
#include "host/option_spec.h"

namespace vex::host {

enum class Aspect { FourThree, Square };
enum class Filter { Nearest, Linear };

struct WindowOptions {
    Aspect aspect = Aspect::FourThree;  // --aspect=4:3|square
    // --scale=N: the window opens at N times the screen and the picture
    // grows by whole steps; 0 picks N from the desktop's size.
    int scale = 0;
    bool fit = false;                 // --scale=fit: the picture fills the window
    bool fullscreen = false;          // --fullscreen
    Filter filter = Filter::Nearest;  // --filter=nearest|linear
};

// One command-line argument: NotMine leaves it to the caller; Bad sets `problem`.
OptionParse parse_window_option(std::string_view arg, WindowOptions& opts, std::string& problem);

// The options above, for the command line and --help.
OptionSpecs window_option_specs();

// Lines for --help: the keys the window keeps for itself.
const char* window_keys_help();

}  // namespace vex::host
