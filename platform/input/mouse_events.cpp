#include "platform/input/mouse_events.h"

namespace vex::platform {

void MouseEvents::take(MouseDriver& mouse, const Event& ev, uint64_t now_us) {
    if (waiting_.empty() && (ev.button == 0 || !change_unread(mouse, now_us))) {
        show(mouse, ev, now_us);
        return;
    }
    // Moves behind a change only need the last place they reached: the
    // pointer goes there in one step when its turn comes.
    if (ev.button == 0 && waiting_.back().button == 0) {
        waiting_.back() = ev;
        return;
    }
    if (waiting_.size() >= kMaxWaiting) {
        show(mouse, waiting_.front(), now_us);
        waiting_.pop_front();
    }
    waiting_.push_back(ev);
}

void MouseEvents::advance(MouseDriver& mouse, uint64_t now_us) {
    while (!waiting_.empty() && (waiting_.front().button == 0 || !change_unread(mouse, now_us))) {
        show(mouse, waiting_.front(), now_us);
        waiting_.pop_front();
    }
}

void MouseEvents::show(MouseDriver& mouse, const Event& ev, uint64_t now_us) {
    mouse.move_to(ev.x, ev.y);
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
