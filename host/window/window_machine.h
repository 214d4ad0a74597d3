// The machine shown in a window, and the move from a terminal to a window
// when a program on the terminal enters a graphics mode.
#pragma once
#include <memory>
#include <string>

#include "host/headless/headless_options.h"
#include "host/terminal/screen_painter.h"
#include "host/window/window_options.h"
#include "platform/machine.h"

namespace vex::host {

// The machine with the window front end and the console devices the shared
// options set up (printer, clock); a mouse driver unless --no-mouse.
// nullptr with `problem` set when no window opens.
std::unique_ptr<platform::Machine> make_window_machine(const WindowOptions& opts, BlinkMode blink, bool mouse,
                                                       const HeadlessOptions& shared, const std::string& title,
                                                       std::string& problem);

// Lets a machine on the terminal move into a window (the terminal put back
// as it was) when its program enters a graphics mode and a display is there.
void allow_move_to_window(platform::Machine& machine, const WindowOptions& opts, BlinkMode blink,
                          const std::string& title);

}  // namespace vex::host
