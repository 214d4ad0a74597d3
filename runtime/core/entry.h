// The runtime's entry: defaults, load, run, shutdown.
#pragma once
#include <optional>
#include <string>

#include "runtime/core/runtime.h"

namespace vex {

// Runs the program in the launcher file `path` with the optional command-line
// argument. Never exits the process; every way out comes back here.
RunResult run_program(Runtime& rt, const std::string& path, const std::optional<std::string>& argument);

// Runs a launcher file already in memory (tests, fuzzing).
RunResult run_program_bytes(Runtime& rt, const std::string& bytes, const std::optional<std::string>& argument);

}  // namespace vex
