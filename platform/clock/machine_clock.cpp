/*
 * Measures the run either by the host's steady clock or by a counter that moves only when told to.
 * Real time of day is the wall time at the start plus steady time since, so setting the host's
 * clock during a run does not shift it. Idling is cut short by a pending wake moment in both
 * modes.
 */
#include "platform/clock/machine_clock.h"

#include <ctime>
#include <thread>

namespace vex::platform {

MachineClock::MachineClock()
    : start_(std::chrono::steady_clock::now()), start_wall_(std::chrono::system_clock::now()) {}

uint64_t MachineClock::start_of_day_ms() const {
    if (start_of_day_known_) return start_of_day_ms_;
    const std::time_t t = std::chrono::system_clock::to_time_t(start_wall_);
    std::tm local{};
    localtime_r(&t, &local);
    // localtime_r gives whole seconds, so the milliseconds are taken from the wall time itself.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(start_wall_.time_since_epoch()).count() % 1000;
    start_of_day_ms_ = (static_cast<uint64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 +
                       static_cast<uint64_t>(ms);
    start_of_day_known_ = true;
    return start_of_day_ms_;
}

void MachineClock::set_virtual(bool v) {
    virtual_ = v;
    virtual_ms_ = 0;
}

uint64_t MachineClock::elapsed_ms() const {
    if (virtual_) return virtual_ms_;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
}

uint64_t MachineClock::elapsed_us() const {
    if (virtual_) return virtual_ms_ * 1000;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count());
}

uint64_t MachineClock::ms_until_wake(uint64_t longest) const {
    // A wake moment already reached is spent: it never stops time.
    const uint64_t now = elapsed_ms();
    // With a wake at 500, now at 480 and `longest` 55, the answer is 20.
    if (wake_ms_ <= now) return longest;
    const uint64_t left = wake_ms_ - now;
    return left < longest ? left : longest;
}

uint64_t MachineClock::ms_since_midnight() const {
    if (virtual_) return virtual_ms_ % kMsPerDay;
    return (start_of_day_ms() + elapsed_ms()) % kMsPerDay;
}

uint32_t MachineClock::ticks() const {
    // Multiplied first to keep the fraction: noon, 43200000 ms, gives 786520 ticks. The product
    // stays far within 64 bits.
    return static_cast<uint32_t>(ms_since_midnight() * kTicksPerDay / kMsPerDay);
}

void MachineClock::idle(uint64_t ms) {
    ms = ms_until_wake(ms);
    if (virtual_) {
        virtual_ms_ += ms;
    } else if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

}  // namespace vex::platform
