#pragma once

#include <optional>
#include <string>

namespace vex::host {

// The bytes of a file the user named on the command line (a program, a key
// script, an assembly source). A folder, a file that cannot be opened and a
// read that fails part way give nothing, with the reason in `problem`: a
// stream read would throw at a folder and end the tool with an abort.
std::optional<std::string> read_whole_file(const std::string& path, std::string& problem);

}  // namespace vex::host
