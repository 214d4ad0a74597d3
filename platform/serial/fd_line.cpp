#include "platform/serial/fd_line.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vex::platform {

FdLine::~FdLine() { close_fd(); }

void FdLine::close_fd() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    up_ = false;
}

void FdLine::note(const std::string& message) const {
    std::fprintf(stderr, "runvex: %s: %s\n", port_name_.c_str(), message.c_str());
}

void FdLine::lost() {
    up_ = false;
    queue_.clear();
    queue_head_ = 0;
}

long FdLine::write_some(const uint8_t* bytes, size_t n) { return ::write(fd_, bytes, n); }
long FdLine::read_some(uint8_t* bytes, size_t n) { return ::read(fd_, bytes, n); }

bool FdLine::flush_some() {
    while (queue_head_ < queue_.size()) {
        const long w = write_some(queue_.data() + queue_head_, queue_.size() - queue_head_);
        if (w > 0) {
            queue_head_ += static_cast<size_t>(w);
            // A stalled far end counts as taking data again only once it
            // has taken a queue's worth, not at the odd byte a window lets by.
            taken_since_stall_ += static_cast<size_t>(w);
            if (taken_since_stall_ >= kQueueLimit) stall_reported_ = false;
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        lost();
        return false;
    }
    if (queue_head_ == queue_.size()) {
        queue_.clear();
        queue_head_ = 0;
    } else if (queue_head_ >= kQueueLimit) {
        // What went out is let go of, so the queue never holds more than
        // about twice its limit.
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(queue_head_));
        queue_head_ = 0;
    }
    return true;
}

void FdLine::service() {
    watch();
    if (up()) flush_some();
}

size_t FdLine::receive(uint8_t* bytes, size_t n) {
    if (!up() || n == 0) return 0;
    for (;;) {
        const long r = read_some(bytes, n);
        if (r > 0) return static_cast<size_t>(r);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        lost();
        return 0;
    }
}

void FdLine::send(uint8_t byte) {
    if (!up()) {
        watch();  // a peer may have come (back) since the last look
        if (!up()) return;
    }
    if (queue_.size() - queue_head_ >= kQueueLimit && stall_reported_) {
        // A far end that stalled once and has taken nothing since costs no
        // more waiting: the byte is dropped unless room came. Room is looked
        // for now and then, not at every byte.
        const auto now = std::chrono::steady_clock::now();
        if (now - last_look_ < std::chrono::milliseconds(10)) return;
        last_look_ = now;
        if (!flush_some()) return;
        if (queue_.size() - queue_head_ >= kQueueLimit) return;
    }
    if (queue_.size() - queue_head_ >= kQueueLimit) {
        // The far end is slow: wait for room, but never without end.
        const auto start = std::chrono::steady_clock::now();
        size_t before = queue_head_;
        auto last_progress = start;
        while (up() && queue_.size() - queue_head_ >= kQueueLimit) {
            if (break_requested()) return;
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 50);
            if (!flush_some()) return;
            const auto now = std::chrono::steady_clock::now();
            if (queue_head_ != before || queue_.empty()) {
                before = queue_head_;
                last_progress = now;
            } else if (now - last_progress > std::chrono::milliseconds(kStallMs)) {
                if (!stall_reported_) note("the far end takes no data; bytes waiting for it are dropped");
                stall_reported_ = true;
                taken_since_stall_ = 0;
                queue_.clear();
                queue_head_ = 0;
            }
        }
        if (!up()) return;
    }
    queue_.push_back(byte);
    // Small writes go out at once so an interactive peer sees each line.
    if (queue_.size() - queue_head_ >= 512 || byte == '\n' || byte == '\r') flush_some();
}

void FdLine::drain(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (up() && queue_head_ < queue_.size()) {
        if (!flush_some() || queue_head_ >= queue_.size()) break;
        if (break_requested() || std::chrono::steady_clock::now() >= deadline) break;
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, 20);
    }
}

namespace {

speed_t speed_for(uint32_t rate) {
    static const struct { uint32_t rate; speed_t speed; } kSpeeds[] = {
        {115200, B115200}, {57600, B57600}, {38400, B38400}, {19200, B19200}, {9600, B9600}, {4800, B4800},
        {2400, B2400},     {1800, B1800},   {1200, B1200},   {600, B600},     {300, B300},   {200, B200},
        {150, B150},       {134, B134},     {110, B110},     {75, B75},       {50, B50},
    };
    for (const auto& s : kSpeeds) {
        if (rate >= s.rate) return s.speed;
    }
    return B50;
}

}  // namespace

void line_termios(termios& t, const LineSettings& settings) {
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    switch (settings.data_bits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
    }
    switch (settings.parity) {
    case Parity::kNone: break;
    case Parity::kOdd: t.c_cflag |= PARENB | PARODD; break;
    case Parity::kEven: t.c_cflag |= PARENB; break;
    case Parity::kMark: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case Parity::kSpace: t.c_cflag |= PARENB | CMSPAR; break;
    }
    if (settings.two_stop_bits) t.c_cflag |= CSTOPB;
    // The descriptor does not block; with VMIN 0 a read with nothing to
    // give would return 0, which reads as a hang-up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    const speed_t speed = speed_for(settings.rate);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
}

void apply_termios(int fd, const LineSettings& settings, int when) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return;
    line_termios(t, settings);
    // A wait for the output cut short by a signal still changes the line.
    if (tcsetattr(fd, when, &t) != 0 && errno == EINTR) tcsetattr(fd, TCSANOW, &t);
}

}  // namespace vex::platform
