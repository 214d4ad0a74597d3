// What a front end (window, terminal, headless) does for the machine. The
// runtime calls it at its polling points and when it waits for input; the
// front end moves host events into the machine's devices and shows the screen.
#pragma once

namespace vex::platform {

struct Machine;

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // A polling point: take host keys and mouse events into the machine and
    // present the screen if it changed. Must not block.
    virtual void poll(Machine& machine) = 0;

    // The program has nothing to do until input arrives: wait a little for
    // host input (or let scripted time pass), moving what came into the
    // machine. Returns false when no input will ever come again.
    virtual bool wait_for_input(Machine& machine) = 0;

    // True once no key can ever come again (script done, standard input at its end).
    virtual bool input_exhausted() const = 0;

    // Output is about to wait for the user: write out what is buffered.
    virtual void flush_output(Machine& machine) {}

    // Whether this front end can show a graphics mode (a terminal cannot).
    virtual bool shows_graphics() const { return true; }
};

}  // namespace vex::platform
