// What the built-in functions ask of DOS: the current directory of a drive
// and opening a file by its DOS name. Until the machine carries its drive
// table, drive C: is the host's current directory (so its current directory
// is its root) and no other drive exists.
#pragma once
#include <cstdio>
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

// The default drive, 1 = A:.
int default_drive(const Runtime& rt);

// Opens a file by its DOS name for binary reading; nullptr when DOS would
// not find it. The name ends at its first NUL byte.
std::FILE* open_dos_file_for_reading(const Runtime& rt, std::string_view dos_name);

}  // namespace vex::functions
