// runvex: runs the program image in a launcher file.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/command_line.h"
#include "host/trace.h"
#include "runtime/core/entry.h"

namespace {

std::atomic<int>* g_break_signal = nullptr;

extern "C" void on_break_signal(int sig) {
    if (g_break_signal) g_break_signal->store(sig);
}

void install_signal_handlers(vex::platform::Machine& machine) {
    g_break_signal = &machine.break_signal;
    struct sigaction action {};
    action.sa_handler = on_break_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // A file-size limit then fails the write, which the files report, instead
    // of killing the process with the data of every other channel.
    signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    vex::host::CommandLine cl;
    std::string problem;
    if (!vex::host::parse_command_line(args, cl, problem)) {
        std::fprintf(stderr, "runvex: %s\n(runvex --help shows the options)\n", problem.c_str());
        return 2;
    }
    if (cl.action != vex::host::Action::Run) return vex::host::run_action(cl);

    auto machine = vex::host::make_machine(cl);
    if (!machine) return 2;
    install_signal_handlers(*machine);
    vex::Runtime rt(*machine, cl.run);
    if (cl.run.trace) vex::host::install_trace(rt);
    const vex::RunResult result = vex::run_program(rt, cl.program ? *cl.program : std::string(), cl.argument);
    vex::host::finish_run(cl, *machine, rt);
    return result.exit_status;
}
