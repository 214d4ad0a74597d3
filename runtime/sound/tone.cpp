// The tone statement and its one-tone queue: the speaker sounds while the
// program runs on, and the service routine at the polling points stops it
// once its ticks are up.
#include "runtime/core/dispatcher.h"
#include "runtime/core/operands.h"
#include "runtime/core/runtime.h"
#include "runtime/sound/digitised_sound.h"
#include "runtime/sound/sound_statements.h"
#include "runtime/sound/tone_timing.h"

namespace vex::sound {
namespace {

using platform::MachineClock;

// Frequencies up to this leave the speaker as it is.
constexpr int16_t kLowestTone = 18;
// A wait with a real clock looks in at least this often.
constexpr uint64_t kWaitSliceMs = 10;

}  // namespace

void service_tone(Runtime& rt) {
    ToneQueue& q = rt.sound.tone;
    if (elapsed_ticks(q.start_tick, rt.machine.clock.ticks()) > static_cast<int32_t>(q.remaining)) {
        rt.machine.sound.speaker_off();
        q.remaining = 0;
    }
}

namespace {

// Until the tone has run out: the service routine, with the machine idle
// until the tone's end in between (breaks and the front end still looked at).
void wait_for_tone(Runtime& rt, bool stop_on_break) {
    platform::Machine& m = rt.machine;
    ToneQueue& q = rt.sound.tone;
    for (;;) {
        if (q.remaining <= 0) return;
        service_tone(rt);
        if (q.remaining <= 0) return;
        if (stop_on_break && m.break_signal.load(std::memory_order_relaxed) != 0) return;
        const uint64_t end = ms_of_tone_end(m.clock, q.start_tick, q.remaining);
        m.clock.wake_by(end);
        const uint64_t now = m.clock.elapsed_ms();
        uint64_t wait = end > now ? end - now : 1;
        if (!m.clock.is_virtual() && wait > kWaitSliceMs) wait = kWaitSliceMs;
        m.clock.idle(wait);
        // The tone ends at the moment the idle reached, not a poll later.
        service_tone(rt);
        if (stop_on_break) m.poll_host();
        else poll_machine(rt);
    }
}

}  // namespace

void stmt_tone(Runtime& rt) {
    const int16_t frequency = arg_integer(rt);
    const int16_t duration = arg_integer(rt);
    // The statement waits for the tone before it.
    wait_for_tone(rt, false);
    ToneQueue& q = rt.sound.tone;
    q.start_tick = rt.machine.clock.ticks();
    if (frequency > kLowestTone) {
        rt.machine.sound.speaker_on(platform::PcSpeaker::divisor_for(static_cast<uint32_t>(frequency)));
    }
    q.remaining = duration;
    if (duration > 0) {
        const uint64_t end_ms = ms_of_tone_end(rt.machine.clock, q.start_tick, duration);
        // The wait ends on time even when the machine idles meanwhile, and the
        // sound ends on its tick even when the host wakes the machine late.
        rt.machine.clock.wake_by(end_ms);
        if (frequency > kLowestTone) rt.machine.sound.speaker_off_due(end_ms * 1000);
    }
}

void sound_shutdown(Runtime& rt) {
    // Queued tones play out; a break already asked to stop now.
    wait_for_tone(rt, true);
    if (rt.sound.tone.remaining > 0) {
        rt.machine.sound.speaker_off();
        rt.sound.tone.remaining = 0;
    }
    stop_digitised_sound(rt);
}

}  // namespace vex::sound
