#include "platform/input/mouse_events.h"

#include <algorithm>

namespace vex::platform {

void MouseEvents::take(MouseDriver& mouse, const Event& ev, uint64_t now_us) {
    const bool move = ev.button == 0;
    if (waiting_.empty() && (move || !change_unread(mouse, now_us))) {
        show(mouse, ev, true, now_us);
        return;
    }
    if (move) {
        const Waiting& last = waiting_.back();
        if (last.ev.button != 0 && !last.keep_place) {
            // Only changes that lost their place wait: nothing to keep the move back for.
            mouse.move_to(ev.x, ev.y);
            return;
        }
        // Moves behind a change only need the last place they reached; the
        // wait counts from the first of them.
        if (last.ev.button == 0) {
            waiting_.back().ev = ev;
            return;
        }
    }
    if (waiting_.size() >= kMaxWaiting) {
        show(mouse, waiting_.front().ev, waiting_.front().keep_place, now_us);
        waiting_.pop_front();
    }
    waiting_.push_back(Waiting{ev, now_us, true});
}

void MouseEvents::advance(MouseDriver& mouse, uint64_t now_us) {
    while (!waiting_.empty() && (waiting_.front().ev.button == 0 || !change_unread(mouse, now_us))) {
        show(mouse, waiting_.front().ev, waiting_.front().keep_place, now_us);
        waiting_.pop_front();
    }
    const auto first_move =
        std::find_if(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return w.ev.button == 0; });
    if (first_move == waiting_.end() || now_us < first_move->since_us || now_us - first_move->since_us < kMoveWaitMaxUs)
        return;
    // A program this slow to read sees the changes still to come where the
    // pointer is then, as the driver would tell them: the pointer goes to
    // the newest place now.
    mouse.move_to(waiting_.back().ev.x, waiting_.back().ev.y);
    std::erase_if(waiting_, [](const Waiting& w) { return w.ev.button == 0; });
    for (Waiting& w : waiting_) w.keep_place = false;
}

int MouseEvents::ms_until_moves_due(uint64_t now_us, int at_most) const {
    const auto first_move =
        std::find_if(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return w.ev.button == 0; });
    if (first_move == waiting_.end()) return at_most;
    const uint64_t due = first_move->since_us + kMoveWaitMaxUs;
    if (now_us >= due) return 0;
    return static_cast<int>(std::min<uint64_t>((due - now_us + 999) / 1000, static_cast<uint64_t>(at_most)));
}

void MouseEvents::show(MouseDriver& mouse, const Event& ev, bool keep_place, uint64_t now_us) {
    if (keep_place) mouse.move_to(ev.x, ev.y);
    if (ev.button == 0) return;
    const uint16_t buttons = mouse.buttons();
    mouse.set_buttons(static_cast<uint16_t>(ev.pressed ? buttons | ev.button : buttons & ~ev.button));
    change_shown_ = true;
    ++changes_;
    change_reads_ = mouse.state_reads();
    change_us_ = now_us;
}

bool MouseEvents::change_unread(const MouseDriver& mouse, uint64_t now_us) const {
    if (!change_shown_) return false;
    // A caller's `now` may be older than the change it has just shown.
    return mouse.state_reads() == change_reads_ && (now_us < change_us_ || now_us - change_us_ < kShowMaxUs);
}

}  // namespace vex::platform
