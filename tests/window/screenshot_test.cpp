// The screenshot key's file: the first free name, and nothing of the user's
// written over, not even through a link.
#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
}  // namespace vex::test
