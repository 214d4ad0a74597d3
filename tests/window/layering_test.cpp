// The runtime knows no front end: whatever shows the run (a window, a
// terminal, nothing) lives in host/, which the runtime never includes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vex::test {
namespace {

TEST(Layering, TheRuntimeIncludesNothingOfTheHost) {
    const std::filesystem::path runtime = std::filesystem::path(VEX_SOURCE_DIR) / "runtime";
    ASSERT_TRUE(std::filesystem::is_directory(runtime));
    int files = 0;
    std::string offenders;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(runtime)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            const size_t hash = line.find_first_not_of(" \t");
            if (hash == std::string::npos || line.compare(hash, 1, "#") != 0) continue;
            if (line.find("include") != std::string::npos && line.find("\"host/") != std::string::npos)
                offenders += entry.path().lexically_relative(VEX_SOURCE_DIR).string() + ":" + std::to_string(n) + "\n";
        }
    }
    EXPECT_GT(files, 10);  // the folder was read
    EXPECT_EQ(offenders, "");
}

}  // namespace
}  // namespace vex::test
