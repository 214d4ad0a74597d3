// A serial device of the host (/dev/ttyS0, /dev/ttyUSB0, a pty slave):
// termios follows the program's settings, DTR and RTS the modem control
// register, the modem status comes from the device's lines. A device that
// goes away (unplugged) is opened again once it is back.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/serial/fd_line.h"
#include "platform/serial/host_lines.h"

namespace vex::platform {
namespace {

class DeviceLine final : public FdLine {
public:
    DeviceLine(std::string path, std::string port_name, const std::atomic<int>* break_signal)
        : FdLine(std::move(port_name), break_signal), path_(std::move(path)) {}

    bool open_device(std::string& problem) {
        const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            problem = std::strerror(errno);
            return false;
        }
        if (!isatty(fd)) {
            ::close(fd);
            problem = "not a serial device";
            return false;
        }
        fd_ = fd;
        up_ = true;
        program_line();
        return true;
    }

    // On the chip a program changes the line only once the bytes it sent
    // have left the transmitter; here they may still wait in the queue or
    // in the device's buffer, and they go out first, at the settings they
    // were sent with.
    void apply(const LineSettings& settings) override {
        settings_ = settings;
        if (fd_ < 0) return;
        FdLine::drain(kStallMs);
        program_line(TCSADRAIN);
    }

    uint8_t modem_lines() override {
        if (!up()) return 0;
        int bits = 0;
        if (ioctl(fd_, TIOCMGET, &bits) != 0) return 0xB0;  // a pty slave has no modem lines
        uint8_t lines = 0;
        if (bits & TIOCM_CTS) lines |= 0x10;
        if (bits & TIOCM_DSR) lines |= 0x20;
        if (bits & TIOCM_RNG) lines |= 0x40;
        if (bits & TIOCM_CAR) lines |= 0x80;
        return lines;
    }

private:
    void program_line(int when = TCSANOW) {
        apply_termios(fd_, settings_, when);
        int dtr = TIOCM_DTR, rts = TIOCM_RTS;
        ioctl(fd_, settings_.dtr ? TIOCMBIS : TIOCMBIC, &dtr);
        ioctl(fd_, settings_.rts ? TIOCMBIS : TIOCMBIC, &rts);
    }

    void watch() override {
        if (fd_ >= 0) {
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 0);
            if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) lost();
            return;
        }
        // Gone: look for it again now and then.
        const auto now = std::chrono::steady_clock::now();
        if (now - last_try_ < std::chrono::milliseconds(500)) return;
        last_try_ = now;
        std::string problem;
        open_device(problem);
    }

    void lost() override {
        FdLine::lost();
        close_fd();
        last_try_ = std::chrono::steady_clock::now();
    }

    std::string path_;
    LineSettings settings_;
    std::chrono::steady_clock::time_point last_try_{};
};

}  // namespace

std::unique_ptr<SerialLine> open_device_line(const std::string& path, const std::string& port_name,
                                             const std::atomic<int>* break_signal, std::string& problem) {
    auto line = std::make_unique<DeviceLine>(path, port_name, break_signal);
    if (!line->open_device(problem)) {
        problem = path + ": " + problem;
        return nullptr;
    }
    return line;
}

}  // namespace vex::platform
