// The command interpreter: a command line run through the host shell in a
// host folder, its output handed back as DOS text while it runs.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace vex::platform {

struct CommandSpec {
    std::string line;          // code page 437, as the program wrote it
    int folder_fd = -1;        // where the command runs (the child changes into it)
    std::string interpreter;   // host path; empty: /bin/sh
};

// Runs the command and waits for it; output (standard output and error) is
// passed on in code page 437 with DOS line ends. A break request ends the
// command. Returns false when nothing could be started.
bool run_command(const CommandSpec& spec, const std::function<void(std::string_view)>& output,
                 const std::atomic<int>* break_signal);

// Host output (UTF-8, LF line ends) to DOS screen text, across chunk borders.
class HostTextToDos {
public:
    std::string convert(std::string_view chunk);
    std::string finish();

private:
    std::string carry_;
    bool last_cr_ = false;
};

}  // namespace vex::platform
