/*
 * Switches the terminal to raw input and the alternate screen, and undoes that alike from normal
 * code, a crash handler or exit. open() records the old settings and descriptors in the
 * process-wide g_saved, sends standard output (and standard error, if it is a terminal) into a
 * memory file, and only then changes the terminal. After that, bytes pass through write() and
 * read_available(), which both set hung_up_ for good when the terminal fails. The first way out
 * clears g_saved.active, so later ones find nothing to undo.
 */
#include "host/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace vex::host {
namespace {

// Into the alternate screen, no autowrap (the last cell of a row must not
// scroll), cursor hidden until the first paint places it.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
// Everything kEnter and the painter may have changed, back to the defaults.
constexpr char kLeave[] =
    "\x1b[0m\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?1006l\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1003l\x1b[?1000l\x1b[?1006l";

// What a signal handler needs to put the terminal back: plain values only.
struct SavedTerminal {
    // Nonzero from just before raw mode is set until the undoing starts; the handlers touch the
    // other fields only in that time.
    volatile sig_atomic_t active = 0;
    int in_fd = -1;
    int out_fd = -1;
    termios original{};
    int stdout_copy = -1;  // the real standard output while fd 1 goes to the capture
    int stderr_copy = -1;
    // Stays open from one session to the next; open() empties it for reuse.
    int capture_fd = -1;
};

SavedTerminal g_saved;
std::atomic<int> g_resized{0};
bool g_handlers_installed = false;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Goes on after a short write: if 6 of 10 bytes are taken, the next turn writes the other 4. Any
// error but EINTR drops the rest without a report.
void write_all_raw(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Async-signal-safe: used by restore(), the crash handler and exit().
void restore_saved_terminal(const char* epilogue = nullptr, size_t epilogue_size = 0) {
    if (!g_saved.active) return;
    // Cleared first, so a crash signal during the steps below does not start the undoing a second
    // time.
    g_saved.active = 0;
    write_all_raw(g_saved.out_fd, kLeave, sizeof kLeave - 1);
    ::tcsetattr(g_saved.in_fd, TCSADRAIN, &g_saved.original);
    // Must follow kLeave: text written to the alternate screen would vanish with it.
    if (epilogue_size > 0) write_all_raw(g_saved.out_fd, epilogue, epilogue_size);
    int replay_fd = -1;
    if (g_saved.stdout_copy >= 0) {
        ::dup2(g_saved.stdout_copy, STDOUT_FILENO);
        replay_fd = STDOUT_FILENO;
    }
    if (g_saved.stderr_copy >= 0) {
        ::dup2(g_saved.stderr_copy, STDERR_FILENO);
        // With both streams captured, the whole replay goes to standard error.
        replay_fd = STDERR_FILENO;
    }
    // dup2 makes both streams share the capture's file offset, so their texts follow each other in
    // the order written. The same offset stands at the end now and has to be rewound before
    // reading.
    if (g_saved.capture_fd >= 0 && replay_fd >= 0 && ::lseek(g_saved.capture_fd, 0, SEEK_SET) == 0) {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(g_saved.capture_fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            write_all_raw(replay_fd, buf, static_cast<size_t>(n));
        }
    }
}

extern "C" void on_crash_signal(int sig) {
    restore_saved_terminal();
    // The handler was installed to run once: the signal now does what it
    // would have done without us.
    ::raise(sig);
}

extern "C" void on_resize_signal(int) { g_resized.store(1); }

extern "C" void restore_at_exit() { restore_saved_terminal(); }

void install_handlers() {
    if (g_handlers_installed) return;
    g_handlers_installed = true;
    // A crash by stack overflow needs a stack of its own to restore from.
    static char alt_stack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof alt_stack;
    ::sigaltstack(&ss, nullptr);

    struct sigaction crash {};
    crash.sa_handler = on_crash_signal;
    sigemptyset(&crash.sa_mask);
    // SA_NODEFER leaves the signal unblocked inside its own handler, so the raise there acts at
    // once; SA_ONSTACK selects the stack set up above.
    crash.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (int sig : kCrashSignals) ::sigaction(sig, &crash, nullptr);

    struct sigaction resize {};
    resize.sa_handler = on_resize_signal;
    sigemptyset(&resize.sa_mask);
    ::sigaction(SIGWINCH, &resize, nullptr);

    std::atexit(restore_at_exit);
}

// Redirects `fd` into the capture, keeping a copy of where it went.
int redirect_into(int fd, int capture) {
    // The copy gets number 3 or higher, so it cannot take the place of a standard descriptor that
    // happens to be closed.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) return -1;
    if (::dup2(capture, fd) < 0) {
        ::close(copy);
        return -1;
    }
    return copy;
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::open(std::string& problem) {
    if (g_saved.active) {
        problem = "the terminal is already in use by another run";
        return nullptr;
    }
    if (!::isatty(STDOUT_FILENO)) {
        problem = "the terminal front end needs standard output to be a terminal";
        return nullptr;
    }
    std::unique_ptr<TerminalSession> s(new TerminalSession);
    if (::isatty(STDIN_FILENO)) {
        s->in_fd_ = STDIN_FILENO;
    } else {
        s->in_fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        s->own_in_fd_ = s->in_fd_ >= 0;
        if (s->in_fd_ < 0) {
            problem = "the terminal front end cannot read the keyboard: no controlling terminal";
            return nullptr;
        }
    }
    termios original{};
    if (::tcgetattr(s->in_fd_, &original) != 0) {
        problem = "the terminal front end cannot read the terminal's settings";
        return nullptr;
    }
    // Copied before standard output is redirected, so the screen still reaches the terminal while
    // fd 1 leads to the capture.
    s->out_fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (s->out_fd_ < 0) {
        problem = "the terminal front end cannot open its output";
        return nullptr;
    }

    g_saved.in_fd = s->in_fd_;
    g_saved.out_fd = s->out_fd_;
    g_saved.original = original;
    g_saved.stdout_copy = g_saved.stderr_copy = -1;
    if (g_saved.capture_fd < 0) g_saved.capture_fd = ::memfd_create("runvex-output", MFD_CLOEXEC);
    if (g_saved.capture_fd >= 0) {
        ::ftruncate(g_saved.capture_fd, 0);
        ::lseek(g_saved.capture_fd, 0, SEEK_SET);
        // Text buffered before the session goes out now; flushed later, it would land in the
        // capture.
        std::fflush(stdout);
        std::fflush(stderr);
        g_saved.stdout_copy = redirect_into(STDOUT_FILENO, g_saved.capture_fd);
        // A standard error that leads to a file or pipe is left as it is, and its text arrives
        // there during the run.
        if (::isatty(STDERR_FILENO)) g_saved.stderr_copy = redirect_into(STDERR_FILENO, g_saved.capture_fd);
    }
    install_handlers();

    termios raw = original;
    ::cfmakeraw(&raw);
    // With both at zero, a read returns at once even when no byte is there.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // Set before the switch to raw mode: a crash in between merely restores settings that have not
    // changed, where the other order could leave the terminal raw.
    g_saved.active = 1;
    ::tcsetattr(s->in_fd_, TCSADRAIN, &raw);
    s->active_ = true;
    s->write(kEnter);
    return s;
}

void TerminalSession::write(std::string_view bytes) {
    const char* data = bytes.data();
    size_t size = bytes.size();
    while (size > 0 && !hung_up_) {
        const ssize_t n = ::write(out_fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        // The terminal takes nothing just now: wait up to 100 ms for room, then try the same bytes
        // again.
        if (n < 0 && errno == EAGAIN) {
            pollfd p{out_fd_, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) {
            hung_up_ = true;
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

std::string TerminalSession::read_available() {
    std::string out;
    if (hung_up_) return out;
    pollfd p{in_fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, 0);
    if (ready <= 0) return out;
    // Input that arrives together with a hang-up is read first; the hang-up counts once POLLIN is
    // no longer reported.
    if (!(p.revents & POLLIN)) {
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) hung_up_ = true;
        return out;
    }
    char buf[4096];
    // poll has reported input, so 0 bytes means the end of it, not an empty queue. EINTR and
    // EAGAIN leave the session alive for the next call.
    const ssize_t n = ::read(in_fd_, buf, sizeof buf);
    if (n > 0) out.assign(buf, static_cast<size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN)) hung_up_ = true;
    return out;
}

bool TerminalSession::size(int& columns, int& rows) const {
    winsize ws{};
    // A width or height of 0 counts as unknown, and the caller's variables stay untouched.
    if (::ioctl(out_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
    columns = ws.ws_col;
    rows = ws.ws_row;
    return true;
}

// Reading also clears the flag, so several resizes between two calls are reported as one.
bool TerminalSession::take_resize() { return g_resized.exchange(0) != 0; }

void TerminalSession::set_mouse_reporting(bool on) {
    if (on == mouse_) return;
    mouse_ = on;
    write(on ? kMouseOn : kMouseOff);
}

void TerminalSession::restore(std::string_view epilogue) {
    if (!active_) return;
    active_ = false;
    // Flushed while both streams still lead to the capture, so that buffered text is replayed
    // after the epilogue.
    std::fflush(stdout);
    std::fflush(stderr);
    restore_saved_terminal(epilogue.data(), epilogue.size());
    if (g_saved.stdout_copy >= 0) ::close(g_saved.stdout_copy);
    if (g_saved.stderr_copy >= 0) ::close(g_saved.stderr_copy);
    g_saved.stdout_copy = g_saved.stderr_copy = -1;
    ::close(out_fd_);
    if (own_in_fd_) ::close(in_fd_);
}

}  // namespace vex::host
