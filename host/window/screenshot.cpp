#include "host/window/screenshot.h"

#include <cerrno>

#include "platform/video/png_file.h"

namespace vex::host {

std::string write_screenshot(const platform::DisplayPicture& picture, std::string& problem) {
    constexpr int kMaxNumber = 9999;
    for (int n = 1; n <= kMaxNumber; ++n) {
        const std::string name = "runvex-" + std::to_string(n) + ".png";
        // Created new, so no file of the user's (nor a link) is written over.
        if (platform::write_picture_png(picture, name, problem, true)) return name;
        if (errno != EEXIST) return {};
    }
    problem = "runvex-1.png to runvex-9999.png all exist";
    return {};
}

}  // namespace vex::host
