// Helpers shared by the test programs: temporary folders, running runvex and
// vexasm as processes, and running images in-process.
#pragma once
#include <string>

namespace vex::test {

struct ProcessResult {
    int exit_status = -1;
    std::string out;
    std::string err;
};

// Runs a command line through /bin/sh with `input` on its standard input.
ProcessResult run_process(const std::string& command, const std::string& input = {});

// A fresh empty folder under the system's temporary folder, removed at exit.
std::string make_temp_dir();

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// Quotes a string for /bin/sh.
std::string shell_quote(const std::string& s);

}  // namespace vex::test
