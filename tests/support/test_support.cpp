/*
 * Runs shell commands with their three standard streams redirected to files, and provides the file
 * helpers this rests on. run_process makes a folder, writes the input there, waits in std::system
 * for the command to end, then reads both outputs back. Each folder that was made goes into one
 * static list, whose destructor removes them at a normal exit.
 */
#include "support/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace vex::test {
namespace {

struct TempDirs {
    std::vector<std::string> dirs;
    ~TempDirs() {
        for (const auto& d : dirs) {
            // The error_code overload keeps a failed removal from throwing out of the destructor,
            // which would terminate the program.
            std::error_code ec;
            std::filesystem::remove_all(d, ec);
        }
    }
};
TempDirs& temp_dirs() {
    static TempDirs t;
    return t;
}

}  // namespace

std::string shell_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and opens it again: it's becomes 'it'\''s'.
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

// A read that fails part way (a /proc file of a process that has just ended
// gives ESRCH) returns what was read: a stream iterator would throw instead.
std::string read_file(const std::string& path) {
    std::string bytes;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return bytes;
    char block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) bytes.append(block, got);
    std::fclose(in);
    return bytes;
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string make_temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vextest-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    // mkdtemp writes the folder's name over the X's in place, so it needs a writable buffer that
    // ends in a zero byte.
    buf.push_back('\0');
    const char* made = mkdtemp(buf.data());
    std::string dir = made ? made : "";
    if (!dir.empty()) temp_dirs().dirs.push_back(dir);
    return dir;
}

ProcessResult run_process(const std::string& command, const std::string& input) {
    const std::string dir = make_temp_dir();
    const std::string in_path = dir + "/stdin", out_path = dir + "/stdout", err_path = dir + "/stderr";
    write_file(in_path, input);
    // The parentheses make the redirections cover all of a command such as "a; b", not just its
    // last part.
    const std::string full = "( " + command + " ) <" + shell_quote(in_path) + " >" + shell_quote(out_path) + " 2>" +
                             shell_quote(err_path);
    const int status = std::system(full.c_str());
    ProcessResult r;
    r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    return r;
}

}  // namespace vex::test
