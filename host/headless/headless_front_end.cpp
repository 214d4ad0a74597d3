#include "host/headless/headless_front_end.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/headless/screen_dump.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/video/display_picture.h"
#include "platform/video/png_file.h"

namespace vex::host {
namespace {

// A scripted press lasts until the program has read the mouse once, or this long.
constexpr uint64_t kPressMaxMs = 500;
// The longest a real-clock wait sleeps before the runtime looks at breaks again.
constexpr uint64_t kSleepSliceMs = 20;

}  // namespace

HeadlessFrontEnd::HeadlessFrontEnd(std::vector<ScriptAction> script) : scripted_(true), script_(std::move(script)) {}

HeadlessFrontEnd::HeadlessFrontEnd(int input_fd) : scripted_(false), fd_(input_fd) {
    if (!isatty(fd_)) return;
    tty_ = true;
    saved_tty_ = new termios;
    if (tcgetattr(fd_, saved_tty_) != 0) {
        delete saved_tty_;
        saved_tty_ = nullptr;
        return;
    }
    termios raw = *saved_tty_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &raw);
}

HeadlessFrontEnd::~HeadlessFrontEnd() {
    if (saved_tty_) {
        tcsetattr(fd_, TCSANOW, saved_tty_);
        delete saved_tty_;
    }
}

size_t HeadlessFrontEnd::terminal_sequence(size_t at, uint16_t& key) const {
    // ESC, then '[' or 'O', parameters, and a final byte.
    if (pending_.size() < at + 2 || (pending_[at + 1] != '[' && pending_[at + 1] != 'O')) return 0;
    size_t end = at + 2;
    while (end < pending_.size() && (std::isdigit(static_cast<unsigned char>(pending_[end])) || pending_[end] == ';')) ++end;
    if (end >= pending_.size()) return 0;
    const std::string seq = pending_.substr(at + 1, end - at);  // from '[' or 'O' to the final byte
    struct Map {
        const char* seq;
        const char* name;
    };
    static const Map kMap[] = {
        {"[A", "Up"},    {"[B", "Down"},  {"[C", "Right"}, {"[D", "Left"},  {"[H", "Home"},  {"[F", "End"},
        {"OH", "Home"},  {"OF", "End"},   {"[1~", "Home"}, {"[4~", "End"},  {"[2~", "Ins"},  {"[3~", "Del"},
        {"[5~", "PgUp"}, {"[6~", "PgDn"}, {"OP", "F1"},    {"OQ", "F2"},    {"OR", "F3"},    {"OS", "F4"},
        {"[15~", "F5"},  {"[17~", "F6"},  {"[18~", "F7"},  {"[19~", "F8"},  {"[20~", "F9"},  {"[21~", "F10"},
        {"[23~", "F11"}, {"[24~", "F12"},
    };
    key = 0;
    for (const Map& m : kMap) {
        if (seq == m.seq) key = platform::key_for_name(m.name).value_or(0);
    }
    return end + 1 - at;
}

// A look at the screen in the middle of a run; a file that cannot be
// written is reported and the script goes on.
static void write_screen_file(platform::Machine& m, bool picture, const std::string& path) {
    m.mirror.flush();
    std::string problem;
    if (picture) {
        platform::DisplayPicture p;
        platform::render_display(m, platform::PictureOptions{}, p);
        if (platform::write_picture_png(p, path, problem)) return;
    } else {
        const std::string text = screen_text_dump(m.screen);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (f && std::fclose(f) != 0) ok = false;
        if (ok) return;
        problem = "cannot write " + path + ": " + std::strerror(errno);
    }
    std::fprintf(stderr, "runvex: key script: %s\n", problem.c_str());
}

bool HeadlessFrontEnd::input_exhausted() const {
    if (scripted_) return pos_ >= script_.size();
    return eof_ && pending_.empty();
}

HeadlessFrontEnd::Step HeadlessFrontEnd::run_script(platform::Machine& m) {
    while (pos_ < script_.size()) {
        const ScriptAction& a = script_[pos_];
        const uint64_t now = m.clock.elapsed_ms();
        switch (a.kind) {
        case ScriptAction::Kind::Key:
            if (!m.keyboard.push(a.key)) return Step::Blocked;
            break;
        case ScriptAction::Kind::Wait:
            if (!waiting_) {
                waiting_ = true;
                deadline_ms_ = now + a.ms;
            }
            if (now < deadline_ms_) return Step::Blocked;
            waiting_ = false;
            break;
        case ScriptAction::Kind::WaitText:
            if (!m.screen.contains(a.text)) return Step::Blocked;
            break;
        case ScriptAction::Kind::Mouse:
            m.mouse.move_to(a.x, a.y);
            break;
        case ScriptAction::Kind::Snap:
        case ScriptAction::Kind::Dump:
            write_screen_file(m, a.kind == ScriptAction::Kind::Snap, a.text);
            break;
        case ScriptAction::Kind::Press:
            // A press straight after a release would hide the release from
            // a program that only looks for new presses.
            if (release_pending_ && m.mouse.state_reads() == release_reads_ && now - release_ms_ < kPressMaxMs) {
                return Step::Blocked;
            }
            release_pending_ = false;
            m.mouse.set_buttons(static_cast<uint16_t>(m.mouse.buttons() | a.buttons));
            press_reads_ = m.mouse.state_reads();
            press_ms_ = now;
            break;
        case ScriptAction::Kind::Release:
            if (m.mouse.state_reads() == press_reads_ && now - press_ms_ < kPressMaxMs) return Step::Blocked;
            m.mouse.set_buttons(static_cast<uint16_t>(m.mouse.buttons() & ~a.buttons));
            release_pending_ = true;
            release_reads_ = m.mouse.state_reads();
            release_ms_ = now;
            break;
        }
        ++pos_;
    }
    return Step::Done;
}

void HeadlessFrontEnd::read_stdin(int wait_ms) {
    if (eof_) return;
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait_ms);
    if (ready <= 0) return;
    char buf[4096];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
        pending_.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        eof_ = true;
    }
}

void HeadlessFrontEnd::feed_stdin_keys(platform::Machine& m) {
    size_t i = 0;
    while (i < pending_.size() && !m.keyboard.full()) {
        const char c = pending_[i];
        if (c == '\n' || c == '\r') {
            const bool crlf_tail = c == '\n' && last_was_cr_;
            last_was_cr_ = c == '\r';
            ++i;
            if (!crlf_tail) m.keyboard.push(platform::keys::kEnter);
            continue;
        }
        last_was_cr_ = false;
        if (tty_ && c == 0x7F) {  // the terminal's backspace
            m.keyboard.push(platform::keys::kBackspace);
            ++i;
            continue;
        }
        if (tty_ && c == 0x1B) {
            uint16_t key = 0;
            const size_t len = terminal_sequence(i, key);
            if (len > 0) {
                if (key != 0) m.keyboard.push(key);
                i += len;
                continue;
            }
        }
        // A multi-byte character may still be arriving.
        const auto lead = static_cast<uint8_t>(c);
        const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (need > 1 && i + need > pending_.size() && !eof_) break;
        size_t j = i;
        const int ch = next_cp437_char(pending_, j);
        if (ch >= 0) {
            m.keyboard.push(platform::key_for_char(static_cast<uint8_t>(ch)));
            i = j;
        } else {
            // Not UTF-8 (or not in code page 437): the byte itself is the character.
            m.keyboard.push(platform::key_for_char(lead));
            ++i;
        }
    }
    pending_.erase(0, i);
}

void HeadlessFrontEnd::poll(platform::Machine& m) {
    // A program that prints without ever waiting for input still shows its
    // output a few times a second.
    const auto now = std::chrono::steady_clock::now();
    if (now - last_flush_ >= std::chrono::milliseconds(100)) {
        last_flush_ = now;
        m.mirror.flush();
    }
    if (scripted_) {
        run_script(m);
        return;
    }
    if (pending_.empty()) read_stdin(0);
    feed_stdin_keys(m);
}

bool HeadlessFrontEnd::wait_for_input(platform::Machine& m) {
    if (!scripted_) {
        // A blocking wait still wakes a few times a second, and by the
        // machine's next wake moment (a tone's end, the audio device's next
        // feed): the program's polling points go on.
        constexpr uint64_t kBlockSliceMs = 250;
        if (pending_.empty()) read_stdin(static_cast<int>(m.clock.ms_until_wake(kBlockSliceMs)));
        feed_stdin_keys(m);
        return m.keyboard.waiting() || !input_exhausted();
    }
    const size_t before = pos_;
    const Step step = run_script(m);
    // A step just taken (a press, a move) is input the program has not seen yet.
    if (m.keyboard.waiting() || pos_ != before) return true;
    if (step == Step::Done) return false;
    const ScriptAction& a = script_[pos_];
    const uint64_t now = m.clock.elapsed_ms();
    switch (a.kind) {
    case ScriptAction::Kind::Wait: {
        const uint64_t left = deadline_ms_ > now ? deadline_ms_ - now : 0;
        m.clock.idle(m.clock.is_virtual() ? left : std::min(left, kSleepSliceMs));
        return true;
    }
    // A press or release waits for the program to look at the mouse: short
    // slices, even on the virtual clock, so that a double click stays one.
    case ScriptAction::Kind::Release: {
        const uint64_t left = press_ms_ + kPressMaxMs > now ? press_ms_ + kPressMaxMs - now : 0;
        m.clock.idle(std::min(left, kSleepSliceMs));
        return true;
    }
    case ScriptAction::Kind::Press: {
        const uint64_t left = release_ms_ + kPressMaxMs > now ? release_ms_ + kPressMaxMs - now : 0;
        m.clock.idle(std::min(left, kSleepSliceMs));
        return true;
    }
    case ScriptAction::Kind::WaitText: {
        // The program waits for a key, so the screen will not change: the text never comes.
        m.mirror.flush();
        const std::string shown = platform::cp437_stream_to_utf8(a.text);
        std::fprintf(stderr, "runvex: the key script waits for the text \"%s\", which is not on the screen\n",
                     shown.c_str());
        pos_ = script_.size();
        return false;
    }
    default:
        return true;
    }
}

}  // namespace vex::host
