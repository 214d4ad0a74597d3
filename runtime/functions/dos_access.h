// What the built-in functions ask of the machine's DOS: the current
// directory of a drive and the bytes at the start of a file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vex {
struct Runtime;
}

namespace vex::functions {

// Drive 1 = A:, 0 = the default drive. Fills `path` with the directory below
// the root, DOS style (backslashes, no drive, no leading backslash); false
// for a drive that does not exist.
bool drive_current_directory(const Runtime& rt, int drive, std::string& path);

// The default drive's current directory with its drive: C:\DATA, or C:\.
std::string current_directory_text(const Runtime& rt);

// Opens a file by its DOS name for reading and reads up to `n` bytes from its
// start; the count read, or -1 when DOS cannot open it. The name ends at
// its first NUL byte.
int32_t read_file_start(Runtime& rt, std::string_view dos_name, uint8_t* buf, uint32_t n);

}  // namespace vex::functions
