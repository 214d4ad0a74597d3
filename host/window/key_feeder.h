// Keys on their way from the window to the BIOS keyboard buffer. Typed keys
// go in as soon as the buffer has room; pasted text goes in one key at a
// time and only into an empty buffer, so a program that reads its keys one
// by one gets all of it and one that empties the buffer loses none.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/input/key_queue.h"

namespace vex::host {

class KeyFeeder {
public:
    void type(uint16_t key) { typed_.push_back(key); }
    void paste(const std::vector<uint16_t>& keys) { pasted_.insert(pasted_.end(), keys.begin(), keys.end()); }

    // Moves what the buffer takes now: typed keys first.
    void deliver(platform::KeyQueue& queue) {
        while (!typed_.empty() && queue.push(typed_.front())) typed_.pop_front();
        if (typed_.empty() && !pasted_.empty() && !queue.waiting()) {
            queue.push(pasted_.front());
            pasted_.pop_front();
        }
    }

    bool pending() const { return !typed_.empty() || !pasted_.empty(); }

private:
    std::deque<uint16_t> typed_;
    std::deque<uint16_t> pasted_;
};

}  // namespace vex::host
