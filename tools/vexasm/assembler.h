// vexasm: the assembly language of docs/assembly-language.md -> a program
// image, or a whole launcher file (the stand-in launcher, then the image).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vex::vexasm {

struct AssembleOptions {
    std::string file_name = "<source>";  // named in diagnostics
    bool image_only = false;              // the bare image, without the launcher
};

struct Diagnostic {
    std::string file;
    int line = 0;
    std::string message;
};

// The file's bytes; when diagnostics were added, the result is empty.
std::string assemble(std::string_view source, const AssembleOptions& options,
                     std::vector<Diagnostic>& diagnostics);

// "file:line: message"
std::string format_diagnostic(const Diagnostic& diagnostic);

}  // namespace vex::vexasm
