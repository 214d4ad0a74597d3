/*
 * Sets up the command line, loads a program, runs it and turns every end the program signals into
 * a RunResult. Both public functions hand their own load step to one shared routine, which calls
 * it inside the try block, so an error raised while loading ends the run like one raised by a
 * statement.
 */
#include "runtime/core/entry.h"

#include <cstring>

#include "runtime/core/dispatcher.h"
#include "runtime/core/errors.h"
#include "runtime/core/loader.h"

namespace vex {
namespace {

void set_command_line(Runtime& rt, const std::optional<std::string>& argument) {
    std::memset(rt.command_line, 0, sizeof rt.command_line);
    if (!argument) return;
    // One byte is held back so that the zero fill above leaves a terminator after the longest
    // argument; longer ones are cut.
    const size_t n = std::min(argument->size(), sizeof rt.command_line - 1);
    for (size_t i = 0; i < n; ++i) {
        const char c = (*argument)[i];
        rt.command_line[i] = c == '\n' ? ' ' : c;
    }
}

template <typename Load>
RunResult run(Runtime& rt, const std::optional<std::string>& argument, Load load) {
    try {
        set_command_line(rt, argument);
        load();
        // Set after the load, so values the loader put there do not survive.
        rt.header.screen_left = 1;
        rt.header.screen_top = 1;
        run_dispatcher(rt, true);
        shutdown(rt);
        return RunResult{0, 0, false};
    } catch (const ProgramEnd& end) {
        shutdown(rt);
        return end.result;
    } catch (const StatementAbort&) {
        // A trapped error outside any statement (none should reach here).
        shutdown(rt);
        return RunResult{0, 0, false};
    }
}

}  // namespace

RunResult run_program(Runtime& rt, const std::string& path, const std::optional<std::string>& argument) {
    // Set before the load starts; the in-memory variant leaves file_path as it was.
    rt.file_path = path;
    return run(rt, argument, [&] { load_program(rt, path, LoadMode::Fresh); });
}

RunResult run_program_bytes(Runtime& rt, const std::string& bytes, const std::optional<std::string>& argument) {
    return run(rt, argument, [&] {
        load_program_bytes(rt, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), LoadMode::Fresh);
    });
}

}  // namespace vex
