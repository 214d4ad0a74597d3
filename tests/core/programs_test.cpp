// The assembly programs of tests/programs/core, run through the runvex binary:
// each file's header comment lists the screen lines it must print.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/test_support.h"

namespace vex::test {
namespace {

// Drops only blanks and carriage returns at the end; leading and inner spaces still count in the
// comparison.
std::string rstrip(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

// The lines after "Expected screen, line by line:", each ";   TEXT", with
// any "(explanation)" at its end dropped.
std::vector<std::string> expected_lines(const std::string& source) {
    std::vector<std::string> lines;
    std::istringstream in(source);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside) {
            // The marker line itself is not part of the list, so reading starts with the line
            // after it.
            inside = line.find("Expected screen, line by line:") != std::string::npos;
            continue;
        }
        // The first line without this prefix ends the list, so an empty screen line has to be
        // written as the semicolon and its three spaces.
        if (line.rfind(";   ", 0) != 0) break;
        std::string text = line.substr(4);
        // Two spaces and a bracket start a note: "TOTAL 5  (sum)" gives "TOTAL 5".
        const size_t note = text.find("  (");
        if (note != std::string::npos) text = text.substr(0, note);
        lines.push_back(rstrip(text));
    }
    return lines;
}

// A final newline adds no extra line, but an additional blank line printed by the program does and
// makes the comparison fail.
std::vector<std::string> output_lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) lines.push_back(rstrip(line));
    return lines;
}

TEST(CorePrograms, PrintTheScreenTheirHeaderExpects) {
    const std::filesystem::path dir = std::filesystem::path(VEX_SOURCE_DIR) / "tests/programs/core";
    const std::string work = make_temp_dir();
    int programs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".vas") continue;
        ++programs;
        const std::string name = entry.path().filename().string();
        const std::string exe = work + "/" + entry.path().stem().string() + ".exe";
        const auto assembled = run_process(std::string(VEX_VEXASM) + " " + shell_quote(entry.path().string()) +
                                           " -o " + shell_quote(exe));
        // Stops the whole test, because without an executable there is nothing to run.
        ASSERT_EQ(assembled.exit_status, 0) << name << ": " << assembled.err;
        const auto run = run_process(std::string(VEX_RUNVEX) + " --frontend=headless " + shell_quote(exe));
        EXPECT_EQ(run.exit_status, 0) << name << ": " << run.err;
        const auto expected = expected_lines(read_file(entry.path().string()));
        // An empty list would match a program that prints nothing, so a missing or misspelt marker
        // must fail here.
        ASSERT_FALSE(expected.empty()) << name << " lists no expected screen";
        EXPECT_EQ(output_lines(run.out), expected) << name;
    }
    // Keeps the test from passing when the folder holds too few programs.
    EXPECT_GE(programs, 4);
}

}  // namespace
}  // namespace vex::test
