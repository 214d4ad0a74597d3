// vexasm FILE.vas -o APP.EXE [--image]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/vexasm/assembler.h"

int main(int argc, char** argv) {
    std::string input, output;
    vex::vexasm::AssembleOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "--image") {
            options.image_only = true;
        } else if (arg == "-h" || arg == "--help") {
            std::cout << "usage: vexasm FILE.vas -o APP.EXE [--image]\n"
                         "  --image  write the bare program image, without the launcher\n";
            return 0;
        } else if (input.empty() && (arg.empty() || arg[0] != '-')) {
            input = arg;
        } else {
            std::cerr << "vexasm: unexpected argument '" << arg << "'\n";
            return 2;
        }
    }
    if (input.empty() || output.empty()) {
        std::cerr << "usage: vexasm FILE.vas -o APP.EXE [--image]\n";
        return 2;
    }
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::cerr << input << ": cannot open\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    options.file_name = input;
    std::vector<vex::vexasm::Diagnostic> diagnostics;
    const std::string bytes = vex::vexasm::assemble(text.str(), options, diagnostics);
    if (!diagnostics.empty()) {
        for (const auto& d : diagnostics) std::cerr << vex::vexasm::format_diagnostic(d) << "\n";
        return 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << output << ": cannot write\n";
        return 1;
    }
    return 0;
}
