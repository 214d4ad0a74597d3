// Which front end shows a run: the one --frontend names, or for auto the
// first that can open of window, terminal and headless.
#pragma once
#include <string_view>
#include <vector>

namespace vex::host {

enum class FrontEndKind { Auto, Window, Terminal, Headless };

// "window", "terminal", "headless" or "auto"; false for anything else.
bool parse_front_end_name(std::string_view name, FrontEndKind& kind);

struct HostFacts {
    // A display server is named in the environment (DISPLAY, WAYLAND_DISPLAY).
    bool display_named = false;
    bool stdout_is_terminal = false;
    // An option only the headless front end serves (a key script, a screen
    // dump) was given.
    bool headless_options = false;
};

// The front ends to try, in order; the first that opens shows the run. A
// named front end is the only candidate: when it cannot open, the run does
// not start.
std::vector<FrontEndKind> front_end_candidates(FrontEndKind requested, const HostFacts& facts);

// The facts of this process.
HostFacts current_host_facts(bool headless_options);

}  // namespace vex::host
