// The host terminal while a program shows on it: raw input, the alternate
// screen, no autowrap, mouse reporting on request. Whatever the program or
// the runtime writes to standard output and standard error meanwhile is kept
// aside and shown after the terminal is back.
//
// The terminal is put back on every way out: restore() (the normal end and
// every error the runtime handles), a crash signal, and exit(). One session
// at a time: the signal handlers need it at a fixed place.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace vex::host {

class TerminalSession {
public:
    // The session on the controlling terminal: input from standard input
    // when it is the terminal (else /dev/tty), output to standard output.
    // nullptr with `problem` set when there is no terminal to use.
    static std::unique_ptr<TerminalSession> open(std::string& problem);

    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
    ~TerminalSession() { restore(); }

    // Writes everything; after a hang-up writes are dropped.
    void write(std::string_view bytes);

    int input_fd() const { return in_fd_; }
    // Reads what the terminal has sent (non-blocking); an empty string when
    // nothing is there. Sets hung_up() when the terminal is gone.
    std::string read_available();
    bool hung_up() const { return hung_up_; }

    // The terminal's size in cells; false when it cannot be read.
    bool size(int& columns, int& rows) const;
    // A size change was reported since the last call.
    static bool take_resize();

    // xterm mouse reporting (any motion, SGR form) on or off.
    void set_mouse_reporting(bool on);

    // The terminal as it was before open(); then `epilogue` (UTF-8 text for
    // the main screen) and what was written to standard output and error
    // meanwhile. Safe to call more than once.
    void restore(std::string_view epilogue = {});

private:
    TerminalSession() = default;

    int in_fd_ = -1;
    bool own_in_fd_ = false;
    int out_fd_ = -1;  // the terminal: a copy of standard output from before
    bool mouse_ = false;
    bool hung_up_ = false;
    bool active_ = false;
};

}  // namespace vex::host
