// The lister (`runvex --list FILE`): any file -> the assembly language of
// vexasm. For a file that vexasm wrote, assembling the listing gives the same
// bytes. Any other input, however damaged or short, still gives a listing:
// what does not parse is shown as raw bytes, and nothing is read outside the
// input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vex::disasm {

// A whole application file: the launcher, then the program image.
std::string list_program(const uint8_t* data, size_t size);

// A bare program image (what `vexasm --image` writes).
std::string list_image(const uint8_t* data, size_t size);

}  // namespace vex::disasm
