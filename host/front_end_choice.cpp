/*
 * Ranks the front ends for a run from the requested name and a few facts about the process. The
 * facts are gathered separately, so the ranking depends on its arguments alone.
 */
#include "host/front_end_choice.h"

#include <unistd.h>

#include <cstdlib>

namespace vex::host {

bool parse_front_end_name(std::string_view name, FrontEndKind& kind) {
    if (name == "auto") kind = FrontEndKind::Auto;
    else if (name == "window") kind = FrontEndKind::Window;
    else if (name == "terminal") kind = FrontEndKind::Terminal;
    else if (name == "headless") kind = FrontEndKind::Headless;
    else return false;
    return true;
}

std::vector<FrontEndKind> front_end_candidates(FrontEndKind requested, const HostFacts& facts) {
    if (requested != FrontEndKind::Auto) return {requested};
    if (facts.headless_options) return {FrontEndKind::Headless};
    std::vector<FrontEndKind> order;
    if (facts.display_named) order.push_back(FrontEndKind::Window);
    if (facts.stdout_is_terminal) order.push_back(FrontEndKind::Terminal);
    // Headless is added unconditionally, so the list is never empty; a display and a terminal give
    // Window, Terminal, Headless.
    order.push_back(FrontEndKind::Headless);
    return order;
}

HostFacts current_host_facts(bool headless_options) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    HostFacts f;
    // A variable that is set but empty names no display.
    f.display_named = (x && *x) || (wayland && *wayland);
    f.stdout_is_terminal = ::isatty(STDOUT_FILENO) != 0;
    f.headless_options = headless_options;
    return f;
}

}  // namespace vex::host
