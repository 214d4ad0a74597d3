// The machine's clock: milliseconds since local midnight and the BIOS tick
// count (18.2 ticks a second). A real clock follows the host; a virtual clock
// moves only when the machine says time passes (the program's polling and its
// waits), so runs with timers are repeatable and never sleep.
#pragma once
#include <chrono>
#include <cstdint>

namespace vex::platform {

class MachineClock {
public:
    static constexpr uint64_t kMsPerDay = 86400000;
    // Ticks per day of the PC timer (1193180 / 65536 per second).
    static constexpr uint32_t kTicksPerDay = 1573040;

    MachineClock();

    // Virtual clock: starts at local midnight of day 0 and moves only by advance().
    void set_virtual(bool v);
    bool is_virtual() const { return virtual_; }

    // Milliseconds since the start of the run (monotonic).
    uint64_t elapsed_ms() const;
    // The same in microseconds, for devices that act between milliseconds.
    uint64_t elapsed_us() const;
    // Milliseconds since local midnight, wrapping at 24 hours.
    uint64_t ms_since_midnight() const;
    // The BIOS time-of-day tick count.
    uint32_t ticks() const;

    // Virtual clock: time moves on by `ms`. Real clock: nothing.
    void advance(uint64_t ms) {
        if (virtual_) virtual_ms_ += ms;
    }
    // A polling point: the virtual clock moves on by a small step.
    void poll_step() { advance(1); }
    // The machine idles for up to `ms` (a wait with nothing to do): the
    // virtual clock jumps, the real one sleeps.
    // An idle ends early at the wake moment (milliseconds of the run) so a
    // device's deadline, such as the end of a tone, falls where it should and
    // an audio device is fed in time. 0: no wake moment.
    void idle(uint64_t ms);
    // Asks for a wake at `at_ms` at the latest; an earlier one still to come stays.
    void wake_by(uint64_t at_ms) {
        if (wake_ms_ <= elapsed_ms() || at_ms < wake_ms_) wake_ms_ = at_ms;
    }
    // How long an idle may last now, at most `longest` ms.
    uint64_t ms_until_wake(uint64_t longest) const;

private:
    bool virtual_ = false;
    uint64_t virtual_ms_ = 0;
    uint64_t wake_ms_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::system_clock::time_point start_wall_;
    // Local time of day at start (real clock), worked out when first asked
    // for: the time zone's file is read then, not by every run that never
    // looks at the time.
    mutable uint64_t start_of_day_ms_ = 0;
    mutable bool start_of_day_known_ = false;
    uint64_t start_of_day_ms() const;
};

}  // namespace vex::platform
