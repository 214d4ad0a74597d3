// The one routine every runtime error passes through, and the way out.
#pragma once
#include <cstdint>
#include <string_view>

namespace vex {

struct Runtime;

// Reports runtime error `code`. Codes from 1000 up with the trap armed are
// stored in real variable 0 and the running statement is abandoned (the
// dispatcher resumes at the next statement). Otherwise the runtime prints
// " runtime error %u at %u \n", waits for input, shuts down and the run ends.
// `detail` is an extra explanation shown on the host's standard error.
[[noreturn]] void runtime_error(Runtime& rt, uint16_t code, std::string_view detail = {});

// As runtime_error, but returns true when the error was trapped, for the
// statements that go on after a trapped error.
bool runtime_error_trapped(Runtime& rt, uint16_t code);

// The math library's error hook: kind 1 domain .. 6 partial loss of precision.
// When trapped it writes "<function>: <KIND> error" to the host's standard error
// and returns; otherwise the run ends with runtime error 2000 + kind.
void math_error(Runtime& rt, int kind, const char* function_name);

// Prints "\n Waiting for input... " and reads one character of standard input.
void wait_for_input(Runtime& rt);

// Puts sound, files, graphics, mouse and cursor back to rest. Safe to call twice.
void shutdown(Runtime& rt);

// Ends the run normally (after shutdown) with the given status.
[[noreturn]] void end_program(Runtime& rt, int status);

// A statement or function of a subsystem this build does not run yet.
[[noreturn]] void not_supported(Runtime& rt, std::string_view what);

}  // namespace vex
