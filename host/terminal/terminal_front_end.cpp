#include "host/terminal/terminal_front_end.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <csignal>

#include "platform/machine.h"
#include "platform/video/text_mirror.h"

namespace vex::host {
namespace {

using platform::TextScreen;

// A frame every 16 ms at most: about 60 a second.
constexpr uint64_t kFrameUs = 16000;
// The terminal is read at most this often between key waits.
constexpr uint64_t kReadIntervalUs = 1000;
// An ESC with nothing after it for this long is the Esc key.
constexpr uint64_t kEscapeTimeoutUs = 30000;
// A program that finds no key this many times in a row over this long,
// with its screen unchanged, is waiting: each further empty poll sleeps
// (until a byte comes) for kIdleSleepMs.
constexpr uint32_t kIdleMisses = 100;
constexpr uint64_t kIdleAfterUs = 20000;
constexpr int kIdleSleepMs = 1;
// How long a key wait sleeps before the runtime looks at breaks again.
constexpr int kWaitSliceMs = 100;
// Driver units of a text cell.
constexpr int kCellUnits = 8;

// The key value that stands for Ctrl-C when a break must end a wait.
constexpr uint16_t kCtrlC = 0x2E03;

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(std::unique_ptr<TerminalSession> session, BlinkMode blink)
    : session_(std::move(session)), painter_(blink) {}

uint64_t TerminalFrontEnd::now_us() const {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void TerminalFrontEnd::deliver_keys(platform::Machine& m) {
    while (!backlog_.empty() && m.keyboard.push(backlog_.front())) backlog_.pop_front();
}

void TerminalFrontEnd::handle(platform::Machine& m, const TerminalEvent& ev) {
    switch (ev.kind) {
    case TerminalEvent::Kind::Key:
        backlog_.push_back(ev.key);
        break;
    case TerminalEvent::Kind::Break:
        m.break_signal.store(SIGINT);
        break;
    case TerminalEvent::Kind::Mouse:
        mouse_event(m, ev);
        break;
    }
}

void TerminalFrontEnd::mouse_event(platform::Machine& m, const TerminalEvent& ev) {
    if (!mouse_reporting_) return;
    platform::MouseEvents::Event e;
    e.x = (std::clamp(ev.column, 1, TextScreen::kColumns) - 1) * kCellUnits;
    e.y = (std::clamp(ev.row, 1, TextScreen::kRows) - 1) * kCellUnits;
    e.button = ev.button;
    e.pressed = ev.pressed;
    mouse_events_.take(m.mouse, e, now_us());
}

void TerminalFrontEnd::take_input(platform::Machine& m) {
    const uint64_t now = now_us();
    last_read_us_ = now;
    const std::string bytes = session_->read_available();
    if (!bytes.empty()) {
        decoder_.feed(bytes);
        last_byte_us_ = now;
    } else if (decoder_.has_partial() && now - last_byte_us_ >= kEscapeTimeoutUs) {
        decoder_.flush_partial();
    }
    TerminalEvent ev;
    while (decoder_.next(ev)) handle(m, ev);
    deliver_keys(m);
    if (session_->hung_up() && m.break_signal.load() == 0) m.break_signal.store(SIGHUP);

    mouse_events_.advance(m.mouse, now_us());
    // The program takes the mouse into use by resetting it (which shows the
    // pointer) or reading it: only then does the terminal report the mouse.
    if (!mouse_reporting_ && m.mouse.installed && (m.mouse.hide_count() != -1 || m.mouse.state_reads() != 0)) {
        mouse_reporting_ = true;
        session_->set_mouse_reporting(true);
    }
}

PointerOverlay TerminalFrontEnd::pointer_overlay(platform::Machine& m) {
    PointerOverlay p;
    if (!mouse_reporting_ || !m.mouse.pointer_visible()) return p;
    p.visible = true;
    p.row = std::clamp(m.mouse.y() / kCellUnits, 0, TextScreen::kRows - 1);
    p.column = std::clamp(m.mouse.x() / kCellUnits, 0, TextScreen::kColumns - 1);
    p.screen_mask = m.mouse.screen_mask();
    p.cursor_mask = m.mouse.cursor_mask();
    return p;
}

bool TerminalFrontEnd::large_enough() {
    int columns = 0, rows = 0;
    if (!session_->size(columns, rows)) return true;  // no size to go by: assume it fits
    return columns >= TextScreen::kColumns && rows >= TextScreen::kRows;
}

void TerminalFrontEnd::wait_until_large_enough(platform::Machine& m) {
    int shown_columns = -1, shown_rows = -1;
    while (m.break_signal.load() == 0 && !session_->hung_up()) {
        int columns = 0, rows = 0;
        if (!session_->size(columns, rows) || (columns >= TextScreen::kColumns && rows >= TextScreen::kRows)) break;
        if (columns != shown_columns || rows != shown_rows) {
            shown_columns = columns;
            shown_rows = rows;
            const std::string lines[] = {
                "The terminal is " + std::to_string(columns) + "x" + std::to_string(rows) + ";",
                "the program needs 80x25.",
                "Enlarge the terminal",
                "to go on (Ctrl-C ends).",
            };
            std::string msg = "\x1b[?25l\x1b[0m\x1b[2J";
            int r = 1;
            for (const std::string& line : lines) {
                if (r > rows) break;
                msg += "\x1b[" + std::to_string(r++) + ";1H";
                msg += line.substr(0, static_cast<size_t>(columns));
            }
            session_->write(msg);
        }
        pollfd p{session_->input_fd(), POLLIN, 0};
        ::poll(&p, 1, kWaitSliceMs);
        TerminalSession::take_resize();
        // Keys typed at a screen nobody can see are dropped; Ctrl-C still ends.
        decoder_.feed(session_->read_available());
        decoder_.flush_partial();
        TerminalEvent ev;
        while (decoder_.next(ev)) {
            if (ev.kind == TerminalEvent::Kind::Break) m.break_signal.store(SIGINT);
        }
        if (session_->hung_up()) m.break_signal.store(SIGHUP);
    }
    painter_.invalidate();
    dirty_ = true;
}

void TerminalFrontEnd::present(platform::Machine& m, bool now) {
    if (TerminalSession::take_resize() || !checked_size_) {
        checked_size_ = true;
        too_small_ = !large_enough();
        painter_.invalidate();
        dirty_ = true;
    }
    if (too_small_) {
        wait_until_large_enough(m);
        too_small_ = false;
    }
    if (m.bell.rings != bell_rings_) {
        bell_rings_ = m.bell.rings;
        session_->write("\a");
    }
    const PointerOverlay pointer = pointer_overlay(m);
    if (m.screen.generation() != painted_generation_ || !(pointer == painted_pointer_)) dirty_ = true;
    if (!dirty_) return;
    const uint64_t t = now_us();
    if (!now && t - last_paint_us_ < kFrameUs) return;
    out_.clear();
    if (painter_.paint(m.screen, pointer, out_)) session_->write(out_);
    painted_generation_ = m.screen.generation();
    painted_pointer_ = pointer;
    last_paint_us_ = t;
    dirty_ = false;
}

void TerminalFrontEnd::poll(platform::Machine& m) {
    machine_ = &m;
    if (now_us() - last_read_us_ >= kReadIntervalUs || decoder_.has_partial()) take_input(m);
    else deliver_keys(m);
    if (m.keyboard.waiting()) missed_polls_ = 0;
    present(m, false);
}

bool TerminalFrontEnd::wait_for_input(platform::Machine& m) {
    machine_ = &m;
    missed_polls_ = 0;
    const uint64_t changes = mouse_events_.changes();
    take_input(m);
    present(m, true);
    if (m.break_signal.load() != 0) {
        // The run ends at the next polling point; a wait that only reads a
        // key (the one after a runtime error) gets one to end on.
        if (!m.keyboard.waiting()) m.keyboard.push(kCtrlC);
        return true;
    }
    // A button change just shown, the next of a quick series, is input too.
    if (m.keyboard.waiting() || mouse_events_.changes() != changes) return true;
    pollfd p{session_->input_fd(), POLLIN, 0};
    // The wait ends by the machine's next wake moment too (a tone's end, the
    // audio device's next feed), and when the moves that wait are due.
    const int slice = mouse_events_.ms_until_moves_due(now_us(), kWaitSliceMs);
    const int timeout_ms = decoder_.has_partial() ? static_cast<int>(kEscapeTimeoutUs / 1000)
                                                  : static_cast<int>(m.clock.ms_until_wake(slice));
    ::poll(&p, 1, timeout_ms);
    take_input(m);
    present(m, true);
    if (m.break_signal.load() != 0 && !m.keyboard.waiting()) m.keyboard.push(kCtrlC);
    return true;
}

void TerminalFrontEnd::note_missed_key_poll() const {
    if (!machine_) return;
    const uint64_t now = now_us();
    const uint64_t generation = machine_->screen.generation();
    if (missed_polls_ == 0 || generation != missed_generation_) {
        missed_polls_ = 0;
        missed_since_us_ = now;
        missed_generation_ = generation;
    }
    ++missed_polls_;
    if (missed_polls_ < kIdleMisses || now - missed_since_us_ < kIdleAfterUs) return;
    pollfd p{session_->input_fd(), POLLIN, 0};
    ::poll(&p, 1, kIdleSleepMs);
}

bool TerminalFrontEnd::input_exhausted() const {
    note_missed_key_poll();
    return false;
}

void TerminalFrontEnd::close(const platform::Machine& m) {
    std::string lines[TextScreen::kRows];
    int last = -1;
    for (int r = 0; r < TextScreen::kRows; ++r) {
        for (int c = 0; c < TextScreen::kColumns; ++c) lines[r] += platform::glyph_utf8(m.screen.cell(r, c).ch);
        while (!lines[r].empty() && lines[r].back() == ' ') lines[r].pop_back();
        if (!lines[r].empty()) last = r;
    }
    std::string epilogue;
    for (int r = 0; r <= last; ++r) epilogue += lines[r] + "\n";
    session_->restore(epilogue);
}

void TerminalFrontEnd::flush_output(platform::Machine& m) {
    machine_ = &m;
    present(m, true);
}

}  // namespace vex::host
