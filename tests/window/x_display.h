// A display server of the test's own (Xvfb on a free display number), the
// processes a test starts on it, and what the tests do to windows there:
// find one, send it keys and the mouse, take its picture, close it.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vex::test {

// An RGB picture, 0x00RRGGBB row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads any picture file ImageMagick reads; an empty picture when it cannot.
Picture read_picture(const std::string& path, const std::string& convert_options = "");

// A command run by /bin/sh in the background, its output into files.
class Child {
public:
    Child(const std::string& command, const std::string& out_path, const std::string& err_path);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    // The exit status once it ended within `seconds`; -1 when it did not.
    int wait(double seconds);
    bool running();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

class XDisplay {
public:
    // Starts Xvfb with a screen of this size; started() says whether it runs.
    XDisplay(int width, int height);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    static bool xvfb_installed();
    bool started() const { return number_ >= 0; }
    // "DISPLAY=:N ", to put before a command.
    std::string env() const;

    // The window whose title starts with `title_prefix`, once it shows
    // (0 after `seconds`).
    unsigned long find_window(const std::string& title_prefix, double seconds);
    // xdotool on this display; its exit status.
    int xdotool(const std::string& arguments);
    // The window's picture now, as xwd takes it.
    Picture grab(unsigned long window, const std::string& work_dir);
    // A part of it straight from the server: quick enough to time changes
    // by (an empty picture when the server cannot give it).
    Picture grab_part(unsigned long window, int x, int y, int width, int height);
    // Whether a window manager runs on the display, once one says so (false
    // after `seconds`).
    bool wait_for_window_manager(double seconds);
    // What a window manager does when the user closes the window.
    bool close_window(unsigned long window);
    // How many times the window's picture was drawn in the next `seconds`
    // (the server's damage reports, each taken as it comes); -1 when the
    // server cannot say.
    int count_redraws(unsigned long window, double seconds);
    // Whether the pointer the server draws now has no visible pixel (a
    // program hid it over its window); nullopt when the server cannot say.
    std::optional<bool> pointer_invisible();

private:
    pid_t pid_ = -1;
    int number_ = -1;
};

}  // namespace vex::test
