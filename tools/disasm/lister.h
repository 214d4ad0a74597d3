// The lister (`runvex --list FILE`): any file -> the assembly language of
// vexasm. For a file that vexasm wrote, assembling the listing gives the same
// bytes. Any other input, however damaged or short, still gives a listing:
// what does not parse is shown as raw bytes, and nothing is read outside the
// input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vex::disasm {

// A whole application file: the launcher, then the program image.
std::string list_program(const uint8_t* data, size_t size);

// A bare program image (what `vexasm --image` writes).
std::string list_image(const uint8_t* data, size_t size);

class StatementText;

// For `runvex --trace`: made once from the whole file, then asked for the
// statement at each program counter. nullptr when the image does not parse.
std::shared_ptr<const StatementText> make_statement_text(const uint8_t* file, size_t size);
std::string statement_text(const StatementText& text, size_t pc);

}  // namespace vex::disasm
