// runvex: runs the program image in a launcher file.
#include <sched.h>

#include <atomic>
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

// The machine's flag the handler sets, and how many handlers are at it: the
// machine goes when the run is over, and a signal then (a terminal closed
// as the program ends) must not write into what is gone.
std::atomic<std::atomic<int>*> g_break_signal{nullptr};
std::atomic<int> g_handlers_running{0};
static_assert(std::atomic<std::atomic<int>*>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only use lock-free atomics");

extern "C" void on_break_signal(int sig) {
    g_handlers_running.fetch_add(1);
    if (std::atomic<int>* flag = g_break_signal.load()) flag->store(sig);
    g_handlers_running.fetch_sub(1);
}

// After the run a signal changes nothing: the run's own exit status stands.
void detach_signal_handlers() {
    g_break_signal.store(nullptr);
    // A handler that counted itself before the store may still hold the flag;
    // one that counts itself after it finds none.
    while (g_handlers_running.load() != 0) sched_yield();
}

void install_signal_handlers(vex::platform::Machine& machine) {
    g_break_signal.store(&machine.break_signal);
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
    detach_signal_handlers();
    return result.exit_status;
}
