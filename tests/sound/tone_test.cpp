// The tone statement on the speaker, measured in what the machine sounds:
// frequencies from the timer's divisor, lengths in ticks of the machine's
// clock, the one-tone queue, low frequencies, and the tick wrap at midnight.
#include <gtest/gtest.h>

#include "sound/audio_measure.h"
#include "sound/sound_run.h"

namespace vex::test {
namespace {

double timer_hz(int f) { return 1193181.0 / (1193181 / f); }

TEST(Tone, SoundsForItsTicksAndTheNextToneWaitsForIt) {
    SoundRun r;
    r.run("    tone #440, #18\n    tone #880, #9\n    end\n");
    ASSERT_EQ(r.result.exit_status, 0);
    // Off at the first look more than 18 ticks after tick 0, the second
    // tone from then on for more than 9 ticks.
    const int64_t first_end = sample_at_ms(ms_of_tick(19));
    const int64_t second_end = sample_at_ms(ms_of_tick(29));
    const auto spans = sounding_spans(r.heard);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_LE(spans[0].begin, sample_at_ms(1));  // the first statement's poll moved the clock by 1 ms
    EXPECT_NEAR(spans[0].end, second_end, 45);
    EXPECT_NEAR(crossing_frequency(r.heard, 0, first_end - 100), timer_hz(440), 0.05);
    EXPECT_NEAR(crossing_frequency(r.heard, first_end + 100, second_end - 100), timer_hz(880), 0.1);
    // The change of frequency comes at the first tone's end, not before.
    EXPECT_NEAR(crossing_frequency(r.heard, first_end - 2000, first_end - 50), timer_hz(440), 1.0);
    EXPECT_NEAR(crossing_frequency(r.heard, first_end + 50, first_end + 2000), timer_hz(880), 2.0);
    // The run ends when the last tone has played out.
    EXPECT_NEAR(static_cast<double>(r.end_ms), static_cast<double>(ms_of_tick(29)), 2);
}

TEST(Tone, LowFrequencyLeavesTheSpeakerAsItIsAndDurationZeroIsNeverStopped) {
    SoundRun r;
    // 440 for ever; 15 keeps it for 18 ticks; 660 follows for 9 ticks.
    r.run("    tone #440, #0\n    tone #15, #18\n    tone #660, #9\n    end\n");
    const int64_t t19 = sample_at_ms(ms_of_tick(19));
    const int64_t t29 = sample_at_ms(ms_of_tick(29));
    const auto spans = sounding_spans(r.heard);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(spans[0].end, t29, 45);
    EXPECT_NEAR(crossing_frequency(r.heard, 0, t19 - 100), timer_hz(440), 0.05);
    EXPECT_NEAR(crossing_frequency(r.heard, t19 + 100, t29 - 100), timer_hz(660), 0.1);

    // The service routine stopped the 660 Hz tone; one of duration 0 still
    // sounds when the program has ended.
    SoundRun forever;
    forever.run(".int k\n    tone #1000, #0\n    for #1, #20000, #1, i:k, after\n    next\nafter:\n    end\n");
    const auto last = sounding_spans(forever.heard);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_GT(forever.heard.size(), 200u);
    EXPECT_GE(last[0].end, static_cast<int64_t>(forever.heard.size()) - 25);
}

TEST(Tone, HighTonesDoNotAliasIntoTheBand) {
    SoundRun r;
    r.run("    tone #15000, #18\n    end\n");
    const double f = timer_hz(15000);
    const int64_t begin = 2000, end = begin + 32768;
    const double fundamental = tone_amplitude(r.heard, begin, end, f);
    ASSERT_GT(fundamental, 3000);
    // A square wave's 3rd and 5th harmonics lie above half the output rate;
    // unfiltered they would fold back to these frequencies at a third and a
    // fifth of the fundamental's strength.
    for (double alias : {3 * f - 44100, 88200 - 5 * f}) {
        EXPECT_LT(tone_amplitude(r.heard, begin, end, alias), fundamental * 0.003) << alias << " Hz";
    }
    // The in-band 3rd harmonic of a low tone is kept (about a third).
    SoundRun low;
    low.run("    tone #1000, #18\n    end\n");
    const double low_f = timer_hz(1000);
    const double ratio =
        tone_amplitude(low.heard, begin, end, 3 * low_f) / tone_amplitude(low.heard, begin, end, low_f);
    EXPECT_NEAR(ratio, 1.0 / 3, 0.02);
}

TEST(Tone, ATickWrapAtMidnightEndsTheToneOnTime) {
    SoundRun r(false);
    // Half a second before midnight.
    r.machine->clock.advance(86400000 - 500);
    const uint32_t start_tick = r.machine->clock.ticks();
    r.run("    tone #440, #36\n    tone #880, #1\n    end\n");
    ASSERT_EQ(r.result.exit_status, 0);
    // 36 ticks counted on across the wrap, then the 2 ticks of the second tone.
    EXPECT_NEAR(static_cast<double>(r.end_ms), static_cast<double>(ms_of_tick(uint64_t{start_tick} + 37 + 2)), 2);
    EXPECT_FALSE(r.machine->sound.speaker_sounding());
}

}  // namespace
}  // namespace vex::test
