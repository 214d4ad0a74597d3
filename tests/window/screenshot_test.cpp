// The screenshot key's file: the first free name, nothing of the user's
// written over, not even through a link, and no half-written file left.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>

#include "host/window/screenshot.h"
#include "support/test_support.h"
#include "window/x_display.h"

namespace vex::test {
namespace {

namespace fs = std::filesystem;

TEST(Screenshot, TakesTheFirstFreeNameAndLeavesFilesAndLinksAlone) {
    const std::string dir = make_temp_dir();
    ASSERT_FALSE(dir.empty());
    write_file(dir + "/runvex-1.png", "mine");
    write_file(dir + "/target.txt", "kept");
    fs::create_symlink(dir + "/target.txt", dir + "/runvex-2.png");
    fs::create_symlink(dir + "/nowhere.txt", dir + "/runvex-3.png");  // a link to no file yet

    platform::DisplayPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    std::string problem;
    const std::string name = host::write_screenshot(picture, problem);
    fs::current_path(before);

    EXPECT_EQ(name, "runvex-4.png") << problem;
    EXPECT_EQ(read_file(dir + "/runvex-1.png"), "mine");
    EXPECT_EQ(read_file(dir + "/target.txt"), "kept");
    EXPECT_FALSE(fs::exists(dir + "/nowhere.txt"));
    const Picture written = read_picture(dir + "/runvex-4.png");
    EXPECT_EQ(written.width, 3);
    EXPECT_EQ(written.pixels, picture.pixels);
}

TEST(Screenshot, AFileThatCannotBeFinishedIsRemoved) {
    const std::string dir = make_temp_dir();
    ASSERT_FALSE(dir.empty());
    platform::DisplayPicture picture;
    picture.width = 720;
    picture.height = 400;
    for (int i = 0; i < picture.width * picture.height; ++i) picture.pixels.push_back(i * 2654435761u & 0xFFFFFF);
    // In a child whose files may not grow past 1000 bytes (the write fails
    // instead of raising SIGXFSZ): the picture needs far more.
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        fs::current_path(dir);
        std::string problem;
        _exit(host::write_screenshot(picture, problem).empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the screenshot was reported written";
    EXPECT_FALSE(fs::exists(dir + "/runvex-1.png"));
}

}  // namespace
}  // namespace vex::test
