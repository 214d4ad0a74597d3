/*
 * Runs a private X server and background shell commands for tests, and inspects or drives windows
 * there, partly through command-line tools and partly through Xlib. Both classes fork a process,
 * keep its pid and reap it when destroyed. The display number read from the server at start is
 * what later calls share: env() puts it before tool commands, and the Xlib methods open a short
 * connection to it and close it before returning. A display is therefore of use only once
 * started() holds. The timed waits poll against a steady clock.
 */
#include "window/x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/test_support.h"

namespace vex::test {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

}  // namespace

// Has ImageMagick write an 8-bit PPM beside the file, then parses that. The size is set only after
// the last check, so a failure returns width 0, height 0 and no pixels.
Picture read_picture(const std::string& path, const std::string& convert_options) {
    Picture p;
    const std::string ppm = path + ".ppm";
    if (run_process("convert " + shell_quote(path) + " " + convert_options + " -depth 8 " + shell_quote(ppm) + " 2>&1")
            .exit_status != 0) {
        return p;
    }
    const std::string bytes = read_file(ppm);
    // The header: P6, width, height, maximum, each after white space or a
    // comment line (xwd's window name comes over as one).
    size_t at = 2;
    int fields[3] = {};
    for (int& f : fields) {
        while (at < bytes.size() && (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n') ++at;
            } else {
                ++at;
            }
        }
        const size_t digits = at;
        while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])))
            f = f * 10 + (bytes[at++] - '0');
        // No digit where a number is due means the header is cut off; an empty file leaves here,
        // before the P6 check.
        if (at == digits) return p;
    }
    const int w = fields[0], h = fields[1], max = fields[2];
    // A maximum of 255 means one byte per channel, which the 3-byte step below relies on.
    if (bytes.compare(0, 2, "P6") != 0 || max != 255 || w <= 0 || h <= 0) return p;
    const size_t start = at + 1;  // one white-space byte after the maximum
    if (bytes.size() < start + static_cast<size_t>(w) * h * 3) return p;
    p.width = w;
    p.height = h;
    p.pixels.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        const auto* b = reinterpret_cast<const uint8_t*>(bytes.data() + start + i * 3);
        // Bytes 12, 34, 56 (hex) become 0x123456.
        p.pixels[i] = static_cast<uint32_t>(b[0]) << 16 | static_cast<uint32_t>(b[1]) << 8 | b[2];
    }
    return p;
}

Child::Child(const std::string& command, const std::string& out_path, const std::string& err_path) {
    pid_ = fork();
    if (pid_ == 0) {
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out, 1);
        dup2(err, 2);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        // Reached only when the exec fails. _exit skips the exit handlers and buffered output that
        // the fork copied from the test program.
        _exit(127);
    }
}

Child::~Child() {
    // running() also reaps a child that has already ended, so the kill goes only to a pid that is
    // still ours.
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool Child::running() {
    // Once a status is stored the pid has been reaped and must not be waited for again.
    if (pid_ <= 0 || status_ >= 0) return false;
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
        // A signal is reported the way a shell does it: SIGKILL (9) gives 137.
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return false;
    }
    return true;
}

int Child::wait(double seconds) {
    const Clock::time_point start = Clock::now();
    while (running()) {
        // Giving up leaves the process running, so a later wait() can carry on and the destructor
        // still ends it.
        if (seconds_since(start) > seconds) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
}

bool XDisplay::xvfb_installed() { return run_process("command -v Xvfb >/dev/null 2>&1").exit_status == 0; }

XDisplay::XDisplay(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // The write end stays open across the exec, so its number means the same pipe to the
        // server.
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        // -displayfd: the server picks a free number and writes it there.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must drop its copy of the write end: if Xvfb cannot start, the read below then
    // sees end of file instead of blocking for good, and number_ stays -1.
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) number_ = std::atoi(number.c_str());
}

XDisplay::~XDisplay() {
    if (pid_ > 0) {
        // SIGTERM, unlike SIGKILL, lets the server remove its lock file and socket, which frees
        // the display number.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::string XDisplay::env() const { return "DISPLAY=:" + std::to_string(number_) + " "; }

int XDisplay::xdotool(const std::string& arguments) {
    return run_process(env() + "xdotool " + arguments + " 2>&1").exit_status;
}

unsigned long XDisplay::find_window(const std::string& title_prefix, double seconds) {
    const Clock::time_point start = Clock::now();
    do {
        // xdotool takes the name as a regular expression: ^ anchors it to the title's start, and
        // characters such as ( or . in the prefix keep their pattern meaning.
        const ProcessResult r = run_process(env() + "xdotool search --onlyvisible --name " +
                                            shell_quote("^" + title_prefix) + " 2>/dev/null");
        // xdotool prints one id per line and strtoul stops at the first line's end, so the first
        // of several matches is returned.
        if (r.exit_status == 0 && !r.out.empty()) return std::strtoul(r.out.c_str(), nullptr, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (seconds_since(start) < seconds);
    return 0;
}

Picture XDisplay::grab(unsigned long window, const std::string& work_dir) {
    // The name is fixed, so each grab into the same directory overwrites the one before.
    const std::string file = work_dir + "/grab.xwd";
    if (run_process(env() + "xwd -silent -id " + std::to_string(window) + " -out " + shell_quote(file) + " 2>&1")
            .exit_status != 0) {
        return {};
    }
    return read_picture(file);
}

Picture XDisplay::grab_part(unsigned long window, int x, int y, int width, int height) {
    Display* d = XOpenDisplay((":" + std::to_string(number_)).c_str());
    if (!d) return {};
    Picture p;
    if (XImage* image = XGetImage(d, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap)) {
        p.width = width;
        p.height = height;
        // Filled row by row, the order Picture::at() indexes; the mask clears the byte above red.
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col)
                p.pixels.push_back(static_cast<uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFF);
        }
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return p;
}

bool XDisplay::wait_for_window_manager(double seconds) {
    Display* d = XOpenDisplay((":" + std::to_string(number_)).c_str());
    if (!d) return false;
    // A window manager of the desktop standard names its check window on the root.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    const Clock::time_point start = Clock::now();
    bool found = false;
    while (!found && seconds_since(start) < seconds) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Asks for a single 32-bit unit, since only the property's presence matters. A missing
        // property is still Success, with no items.
        if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format, &items,
                               &after, &data) == Success) {
            found = items > 0;
        }
        // Xlib allocates the data anew on each pass, so it is freed inside the loop.
        if (data) XFree(data);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(d);
    return found;
}

bool XDisplay::close_window(unsigned long window) {
    Display* d = XOpenDisplay((":" + std::to_string(number_)).c_str());
    if (!d) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With no event mask the message goes to the client that created the window. A nonzero result
    // says the event was sent, not that the program closed the window.
    const Status sent = XSendEvent(d, window, False, NoEventMask, &ev);
    XFlush(d);
    XCloseDisplay(d);
    return sent != 0;
}

int XDisplay::count_redraws(unsigned long window, double seconds) {
    Display* d = XOpenDisplay((":" + std::to_string(number_)).c_str());
    if (!d) return -1;
    int event_base = 0, error_base = 0;
    if (!XDamageQueryExtension(d, &event_base, &error_base)) {
        XCloseDisplay(d);
        return -1;
    }
    // One report each time the window goes from drawn-and-seen to drawn
    // on again: subtracting the damage at each report re-arms it.
    const Damage damage = XDamageCreate(d, window, XDamageReportNonEmpty);
    // Makes the server process the damage request before the clock starts, so early drawing is not
    // missed.
    XSync(d, False);
    int redraws = 0;
    const Clock::time_point start = Clock::now();
    while (seconds_since(start) < seconds) {
        while (XPending(d) > 0) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type == event_base + XDamageNotify) {
                ++redraws;
                // None for both regions clears all the damage. Drawing that lands before this
                // reaches the server merges into the report already counted.
                XDamageSubtract(d, damage, None, None);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XDamageDestroy(d, damage);
    XCloseDisplay(d);
    return redraws;
}

std::optional<bool> XDisplay::pointer_invisible() {
    Display* d = XOpenDisplay((":" + std::to_string(number_)).c_str());
    if (!d) return std::nullopt;
    std::optional<bool> invisible;
    int event_base = 0, error_base = 0;
    if (XFixesQueryExtension(d, &event_base, &error_base)) {
        if (XFixesCursorImage* image = XFixesGetCursorImage(d)) {
            bool any = false;
            // XFixes gives one ARGB pixel per array element: 0xFF000000 is opaque black and counts
            // as visible, 0x00FFFFFF does not.
            const size_t n = static_cast<size_t>(image->width) * image->height;
            for (size_t i = 0; i < n && !any; ++i) any = (image->pixels[i] >> 24) != 0;  // alpha
            invisible = !any;
            XFree(image);
        }
    }
    XCloseDisplay(d);
    return invisible;
}

}  // namespace vex::test
