// Host mouse events on their way into the mouse driver. A program sees the
// buttons only when it reads them, so a button change stays shown until
// the program has read the mouse once (or kShowMaxUs passed); the next
// change waits here, and the moves after it. Clicks quicker than the
// program looks are then all seen, each where it was, whichever front end
// took them in. A move with no change waiting before it is shown at once,
// as the driver always tells where the pointer is now: the pointer keeps
// up with the hand while a press waits to be read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/input/mouse_driver.h"

namespace vex::platform {

class MouseEvents {
public:
    // A program that stops reading the mouse keeps a change no longer than this.
    static constexpr uint64_t kShowMaxUs = 500000;
    // A program that never reads the mouse lets the queue grow only so far.
    static constexpr size_t kMaxWaiting = 256;

    struct Event {
        int x = 0, y = 0;     // driver units
        uint16_t button = 0;  // the button that changed (1 left, 2 right, 4 middle); 0 for a move
        bool pressed = false;
    };

    // Shows `ev` at once unless it must wait (see above).
    void take(MouseDriver& mouse, const Event& ev, uint64_t now_us);
    // Shows what waits, up to the next change that must wait for a read.
    void advance(MouseDriver& mouse, uint64_t now_us);
    // Button changes shown so far: one more means the program has input.
    uint64_t changes() const { return changes_; }
    size_t waiting() const { return waiting_.size(); }

private:
    void show(MouseDriver& mouse, const Event& ev, uint64_t now_us);
    bool change_unread(const MouseDriver& mouse, uint64_t now_us) const;

    std::deque<Event> waiting_;
    bool change_shown_ = false;
    uint64_t change_reads_ = 0, change_us_ = 0;  // the program's reads and the time when it was shown
    uint64_t changes_ = 0;
};

}  // namespace vex::platform
