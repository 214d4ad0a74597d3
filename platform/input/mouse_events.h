// Host mouse events on their way into the mouse driver. A program sees the
// buttons only when it reads them, so a button change stays shown until
// the program has read the mouse once (or kShowMaxUs passed); the next
// change waits here, and the moves after it. Clicks quicker than the
// program looks are then all seen, each where it was, whichever front end
// took them in. A move with no change waiting before it is shown at once,
// as the driver always tells where the pointer is now: the pointer keeps
// up with the hand while a press waits to be read. Moves wait behind a
// change at most kMoveWaitMaxUs: a program slower than that to read gets
// the changes still waiting where the pointer is when it reads them, and
// the pointer on the screen stays smooth.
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
    // A few frames: a program that reads the mouse in its loop is quicker.
    static constexpr uint64_t kMoveWaitMaxUs = 50000;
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
    // How long a front end may wait for input before advance() is due for
    // the moves that wait: `at_most` when none waits.
    int ms_until_moves_due(uint64_t now_us, int at_most) const;
    // Button changes shown so far: one more means the program has input.
    uint64_t changes() const { return changes_; }
    size_t waiting() const { return waiting_.size(); }

private:
    struct Waiting {
        Event ev;
        uint64_t since_us;
        // False for a change that waited past kMoveWaitMaxUs: it shows
        // where the pointer is by then.
        bool keep_place;
    };
    void show(MouseDriver& mouse, const Event& ev, bool keep_place, uint64_t now_us);
    bool change_unread(const MouseDriver& mouse, uint64_t now_us) const;

    std::deque<Waiting> waiting_;
    bool change_shown_ = false;
    uint64_t change_reads_ = 0, change_us_ = 0;  // the program's reads and the time when it was shown
    uint64_t changes_ = 0;
};

}  // namespace vex::platform
