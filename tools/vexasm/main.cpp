// vexasm FILE.vas -o APP [--image-only]
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "host/option_parser.h"
#include "host/whole_file.h"
#include "tools/vexasm/assembler.h"

namespace {

constexpr const char* kUsage =
    "usage: vexasm [OPTIONS] FILE.vas -o APP\n"
    "Assembles FILE.vas into APP: the Linux launcher, then the program image. APP starts by itself\n"
    "(./APP ARGUMENTS) when runvex is next to it, on the PATH or installed; runvex APP runs it too.\n"
    "Every option with a value may also be written --option=VALUE, and -- ends the options.\n"
    "\n"
    "options:\n";

// main compares these long names as text, so renaming an option here means changing its test there
// as well.
constexpr vex::host::OptionSpec kOptions[] = {
    {"output", true, " FILE", "the file to write (with its run bit set unless --image-only)", 'o'},
    {"image-only", false, "", "write the bare program image, without the launcher", 0},
    {"help", false, "", "this text", 'h'},
    {"version", false, "", "the assembler's version", 'V'},
};

// Exit status 2 marks a bad command line; unreadable input, assembly errors and a failed write
// give 1.
int usage_problem(const std::string& problem) {
    std::cerr << "vexasm: " << problem << "\n(vexasm --help shows the options)\n";
    return 2;
}

// As a linker does: whoever may read the file may run it.
bool set_run_bits(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    // Drops the file type bits and keeps the permissions along with set-id and sticky.
    const mode_t mode = st.st_mode & 07777;
    // Shifting each read bit right by two lands on the run bit of the same class: 0644 gives 0111
    // and so 0755, while 0640 becomes 0750 and others still get nothing.
    return ::chmod(path.c_str(), mode | ((mode & 0444) >> 2)) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    vex::host::ParsedArguments parsed;
    std::string problem;
    if (!vex::host::parse_arguments(args, {kOptions}, vex::host::OperandOrder::Anywhere, parsed, problem)) {
        return usage_problem(problem);
    }
    std::string output;
    vex::vexasm::AssembleOptions options;
    // help and version return from inside the loop, so they work without an input file or -o. When
    // output occurs more than once, the last value in the list wins.
    for (const auto& option : parsed.options) {
        const std::string_view name = option.spec->name;
        if (name == "help") {
            std::cout << kUsage << vex::host::option_help(kOptions);
            return 0;
        }
        if (name == "version") {
            std::cout << "vexasm " << VEX_VERSION << "\n";
            return 0;
        }
        if (name == "output") output = option.value;
        if (name == "image-only") options.image_only = true;
    }
    if (parsed.positional.size() != 1) {
        return usage_problem(parsed.positional.empty() ? "no FILE.vas to assemble" : "one FILE.vas at a time");
    }
    if (output.empty()) return usage_problem("-o APP names the file to write");
    const std::string& input = parsed.positional[0];
    const std::optional<std::string> text = vex::host::read_whole_file(input, problem);
    if (!text) {
        std::cerr << input << ": cannot read: " << problem << "\n";
        return 1;
    }
    options.file_name = input;
    std::vector<vex::vexasm::Diagnostic> diagnostics;
    const std::string bytes = vex::vexasm::assemble(*text, options, diagnostics);
    // Tested before the output is opened, because opening truncates: a source with errors leaves
    // an existing APP untouched.
    if (!diagnostics.empty()) {
        for (const auto& d : diagnostics) std::cerr << vex::vexasm::format_diagnostic(d) << "\n";
        return 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late failure such as a full disk shows up in the stream
    // state tested next.
    out.close();
    // The run bits are set only after a good write, and a bare image doesn't get them since it has
    // no launcher to start. A failed chmod is reported as a failed write, though the bytes are
    // already in the file.
    if (!out || (!options.image_only && !set_run_bits(output))) {
        std::cerr << output << ": cannot write\n";
        return 1;
    }
    return 0;
}
