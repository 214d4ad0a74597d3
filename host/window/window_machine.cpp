/*
 * Builds a machine that shows its screen in a window, and prepares a terminal machine to open one
 * later. Both go through WindowFrontEnd::open and treat a null window as failure: the first passes
 * null and the problem text to its caller, the second returns null from its callback with the
 * terminal untouched.
 */
#include "host/window/window_machine.h"

#include <cstdio>
#include <cstdlib>

#include "host/terminal/terminal_options.h"
#include "host/window/window_front_end.h"
#include "platform/video/screen_stdio.h"

namespace vex::host {

std::unique_ptr<platform::Machine> make_window_machine(const WindowOptions& opts, BlinkMode blink, bool mouse,
                                                       const HeadlessOptions& shared, const std::string& title,
                                                       std::string& problem) {
    // Opened before the machine exists, so a failure leaves nothing to undo.
    std::unique_ptr<WindowFrontEnd> window = WindowFrontEnd::open(opts, blink, title, problem);
    if (!window) return nullptr;
    auto machine = std::make_unique<platform::Machine>();
    machine->front_end = std::move(window);
    machine->stdio = std::make_unique<platform::ScreenStdio>(*machine);
    machine->mouse.installed = mouse;
    if (shared.printer) machine->printer.set_target(*shared.printer);
    machine->clock.set_virtual(shared.virtual_clock);
    machine->graphics.set_adapter(shared.adapter);
    return machine;
}

void allow_move_to_window(platform::Machine& machine, const WindowOptions& opts, BlinkMode blink,
                          const std::string& title) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset; with neither set, no callback is installed.
    if (!((x && *x) || (wayland && *wayland))) return;
    // The options and title are captured by value because the callback runs after this function
    // has returned.
    machine.open_graphics_front_end = [opts, blink,
                                       title](platform::Machine& m) -> std::unique_ptr<platform::FrontEnd> {
        std::string problem;
        std::unique_ptr<WindowFrontEnd> window = WindowFrontEnd::open(opts, blink, title, problem);
        if (!window) return nullptr;
        // The terminal goes back as it was before the window takes the run.
        finish_terminal(m);
        return window;
    };
}

}  // namespace vex::host
