#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/mouse_driver.h"
#include "platform/input/mouse_events.h"

namespace vex::platform {
namespace {

using Event = MouseEvents::Event;

Event move(int x, int y) { return Event{x, y, 0, false}; }
Event left(int x, int y, bool pressed) { return Event{x, y, 1, pressed}; }

// What a program sees when it reads the mouse: "buttons@x,y".
std::string read(MouseDriver& m) {
    const MouseDriver::State s = m.state();
    return std::to_string(s.buttons) + "@" + std::to_string(s.x) + "," + std::to_string(s.y);
}

// The host's events all taken in one go; then the program reads the mouse
// and the host looks again, as a front end's polls do, until nothing waits.
std::vector<std::string> reads_after(const std::vector<Event>& batch) {
    MouseDriver m;
    MouseEvents q;
    for (const Event& e : batch) q.take(m, e, 1000);
    std::vector<std::string> seen{read(m)};
    while (q.waiting() > 0) {
        q.advance(m, 1000);
        seen.push_back(read(m));
    }
    return seen;
}

TEST(MouseEvents, EachChangeInABatchIsSeenOnceWhereItWas) {
    const struct Case {
        const char* what;
        std::vector<Event> batch;
        std::vector<std::string> seen;
    } cases[] = {
        {"a double click",
         {left(8, 8, true), left(8, 8, false), left(8, 8, true), left(8, 8, false)},
         {"1@8,8", "0@8,8", "1@8,8", "0@8,8"}},
        {"two clicks in two places",
         {left(8, 8, true), left(8, 8, false), left(80, 16, true), left(80, 16, false)},
         {"1@8,8", "0@8,8", "1@80,16", "0@80,16"}},
        // The pointer follows the hand while the press waits to be read.
        {"a drag", {move(0, 0), left(8, 8, true), move(16, 8), move(24, 8), left(24, 8, false)}, {"1@24,8", "0@24,8"}},
        // Moves behind a waiting change wait too: the next press is where it was.
        {"a click, a move and a click",
         {left(8, 8, true), left(8, 8, false), move(40, 8), left(40, 8, true)},
         {"1@8,8", "0@40,8", "1@40,8"}},
        {"a click and a move", {left(8, 8, true), left(8, 8, false), move(40, 8), move(48, 8)}, {"1@8,8", "0@48,8"}},
        {"the right button while the left is down",
         {left(8, 8, true), Event{8, 8, 2, true}, left(8, 8, false), Event{8, 8, 2, false}},
         {"1@8,8", "3@8,8", "2@8,8", "0@8,8"}},
    };
    for (const Case& c : cases) EXPECT_EQ(reads_after(c.batch), c.seen) << c.what;
}

TEST(MouseEvents, AProgramThatStopsReadingGetsTheNextChangeAfterHalfASecond) {
    MouseDriver m;
    MouseEvents q;
    q.take(m, left(8, 8, true), 1000);
    q.take(m, left(8, 8, false), 1000);
    const uint64_t changes = q.changes();
    // A caller's clock taken before the change was shown is not later than it.
    q.advance(m, 999);
    q.advance(m, 1000 + MouseEvents::kShowMaxUs - 1);
    EXPECT_EQ(m.buttons(), 1);
    q.advance(m, 1000 + MouseEvents::kShowMaxUs);
    EXPECT_EQ(m.buttons(), 0);
    EXPECT_EQ(q.changes(), changes + 1);
    EXPECT_EQ(q.waiting(), 0u);
}

TEST(MouseEvents, MovesWaitBehindAChangeOnlyAFewFrames) {
    MouseDriver m;
    MouseEvents q;
    constexpr uint64_t t0 = 1000, due = t0 + MouseEvents::kMoveWaitMaxUs;
    q.take(m, left(8, 8, true), t0);
    q.take(m, left(8, 8, false), t0);
    q.take(m, move(40, 8), t0);
    q.take(m, move(48, 8), t0 + 10000);
    EXPECT_EQ(q.ms_until_moves_due(t0 + 10000, 100), 40);
    EXPECT_EQ(q.ms_until_moves_due(t0 + 10000, 20), 20);
    q.advance(m, due - 1);
    EXPECT_EQ(m.x(), 8);
    // Due: the pointer goes to the newest place, and moves no longer wait
    // behind the release (still behind the unread press).
    q.advance(m, due);
    EXPECT_EQ(m.x(), 48);
    q.take(m, move(56, 8), due);
    EXPECT_EQ(m.x(), 56);
    EXPECT_EQ(q.ms_until_moves_due(due, 100), 100);
    // The press and the release are still seen, one per read, where the pointer is.
    EXPECT_EQ(read(m), "1@56,8");
    q.advance(m, due);
    EXPECT_EQ(read(m), "0@56,8");
    EXPECT_EQ(q.waiting(), 0u);
}

TEST(MouseEvents, AProgramThatNeverReadsKeepsOnlyTheNewestEvents) {
    MouseDriver m;
    MouseEvents q;
    for (int i = 0; i < 1000; ++i) q.take(m, left(i % 600, 8, i % 2 == 0), 1000);
    EXPECT_EQ(q.waiting(), MouseEvents::kMaxWaiting);
    // The oldest went through the driver on their way out: the last shown
    // is the one just before those that wait.
    EXPECT_EQ(m.x(), (1000 - 1 - static_cast<int>(MouseEvents::kMaxWaiting)) % 600);
}

}  // namespace
}  // namespace vex::platform
