// Digitised sound on the emulated card, measured in what the machine sounds:
// files made by sox in each form the statement reads, played at their own
// rates from their first sample; the errors; the card's settings from BLASTER
// and from probing; the status function; one sound replacing another.
#include <gtest/gtest.h>

#include "sound/audio_measure.h"
#include "sound/sound_run.h"

namespace vex::test {
namespace {

std::vector<uint8_t> bytes_of(const std::string& path) {
    const std::string b = read_file(path);
    return std::vector<uint8_t>(b.begin(), b.end());
}

// sox writes `name` in C from a synthesised signal: `format` such as
// "-r 8000 -b 8 -e unsigned"; the signal is made at the file's rate, so a
// length in samples ("30000s") is the file's.
void sox_make(const SoundRun& r, const std::string& name, const std::string& format, const std::string& signal) {
    const size_t rate_at = format.find("-r ");
    const std::string input_rate =
        rate_at == std::string::npos ? "" : format.substr(rate_at, format.find(' ', rate_at + 3) - rate_at);
    const auto made =
        run_process("sox " + input_rate + " -n -c 1 " + format + " " + shell_quote(r.path(name)) + " synth " + signal);
    ASSERT_EQ(made.exit_status, 0) << made.err;
}

TEST(DigitisedSound, EachFileFormPlaysItsSamplesAtItsRate) {
    struct Case {
        const char* name;
        const char* format;
        size_t header;  // bytes before the first sample
        double rate;
    };
    const Case cases[] = {
        // Creative Voice at 8000 Hz stores the time constant 131: 996000 / (255 - 131).
        {"V.VOC", "-r 8000 -b 8 -e unsigned", 32, 996000 / 124},
        {"W11.WAV", "-r 11025 -b 8 -e unsigned", 44, 11025},
        {"W22.WAV", "-r 22050 -b 8 -e unsigned", 44, 22050},
        {"W44.WAV", "-r 44100 -b 8 -e unsigned", 44, 44100},
        // Raw samples play at 11000 whatever rate they were made for.
        {"R.RAW", "-r 8000 -b 8 -e unsigned -t raw", 0, 11000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundRun r;
        sox_make(r, c.name, c.format, "0.25 sine 300 vol 0.8");
        const auto file = bytes_of(r.path(c.name));
        ASSERT_GT(file.size(), c.header + 100);
        const std::vector<uint8_t> samples(file.begin() + static_cast<long>(c.header), file.end());
        r.run(std::string("    play #\"") + c.name + "\", #0\n    end\n");
        ASSERT_EQ(r.result.exit_status, 0);
        const Fit fit = fit_played(r.heard, samples, c.rate, 0, 200);
        EXPECT_LT(fit.error, 0.1) << "at " << fit.start;
        // Mode 0 waits for the sound: the run ends when the last sample has played.
        const double played_ms = samples.size() * 1000.0 / c.rate;
        EXPECT_NEAR(static_cast<double>(r.end_ms), played_ms, 3);
        // The same samples at another rate do not fit.
        EXPECT_GT(fit_played(r.heard, samples, c.rate * 1.05, 0, 200).error, 0.3);
    }
}

TEST(DigitisedSound, LongFilesAreCutAndRawFilesPlayWhole) {
    SoundRun r;
    sox_make(r, "LONG.RAW", "-r 11000 -b 8 -e unsigned -t raw", "7 sine 100");
    sox_make(r, "MID.RAW", "-r 11000 -b 8 -e unsigned -t raw", "30000s sine 100");
    ASSERT_EQ(read_file(r.path("MID.RAW")).size(), 30000u);
    r.run("    play #\"LONG.RAW\", #0\n    play #\"MID.RAW\", #0\n    end\n");
    ASSERT_EQ(r.result.exit_status, 0);
    EXPECT_NEAR(static_cast<double>(r.end_ms), (65535 + 30000) * 1000.0 / 11000, 4);
    const auto file = bytes_of(r.path("MID.RAW"));
    const int64_t second = sample_at_ms(65535 * 1000 / 11000);
    EXPECT_LT(fit_played(r.heard, file, 11000, second - 50, second + 150).error, 0.1);
}

TEST(DigitisedSound, ErrorsOfTheSoundFileStatement) {
    struct Case {
        const char* what;
        std::function<void(SoundRun&)> setup;
        const char* statements;
        float error;
    };
    auto voc_with = [](size_t at, uint8_t value) {
        return [at, value](SoundRun& r) {
            sox_make(r, "S.VOC", "-r 8000 -b 8 -e unsigned", "0.05 sine 300");
            std::string b = read_file(r.path("S.VOC"));
            b[at] = static_cast<char>(value);
            write_file(r.path("S.VOC"), b);
        };
    };
    auto no_card = [](SoundRun& r) { r.machine->sound.card().fit(std::nullopt); };
    auto short_raw = [](SoundRun& r) { sox_make(r, "S.RAW", "-r 11000 -b 8 -e unsigned -t raw", "0.5 sine 300"); };
    const Case cases[] = {
        {"no card, no BLASTER", no_card, "play #\"S.RAW\", #0", 1054},
        {"BLASTER without an A, no card to probe",
         [](SoundRun& r) {
             r.machine->sound.card().fit(std::nullopt);
             r.machine->sound.blaster = "I5 D1";
         },
         "play #\"S.RAW\", #0", 1054},
        {"no such file", nullptr, "play #\"NONE.WAV\", #0", 1055},
        // 100000 bytes free leave 15000 beside the arena and the heap.
        {"no memory for the file",
         [](SoundRun& r) {
             r.machine->free_memory = 100000;
             sox_make(r, "S.RAW", "-r 11000 -b 8 -e unsigned -t raw", "2 sine 300");
         },
         "play #\"S.RAW\", #0", 1055},
        {"16-bit WAVE", [](SoundRun& r) { sox_make(r, "S.WAV", "-r 11025 -b 16", "0.05 sine 300"); },
         "play #\"S.WAV\", #0", 1056},
        {"stereo WAVE",
         [](SoundRun& r) {
             const auto made = run_process("sox -n -c 2 -r 11025 -b 8 -e unsigned " + shell_quote(r.path("S.WAV")) +
                                           " synth 0.05 sine 300");
             ASSERT_EQ(made.exit_status, 0) << made.err;
         },
         "play #\"S.WAV\", #0", 1056},
        {"packed Creative Voice block", voc_with(31, 1), "play #\"S.VOC\", #0", 1056},
        {"Creative Voice check byte", voc_with(24, 0x28), "play #\"S.VOC\", #0", 1056},
        {"time constant 255", voc_with(30, 255), "play #\"S.VOC\", #0", 1056},
        {"mode 17 while a sound plays", short_raw, "play #\"S.RAW\", #1\n    play #\"S.RAW\", #17", 1057},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundRun r;
        if (c.setup) c.setup(r);
        r.run(std::string(".real err=0\n    trap #5\n    ") + c.statements + "\n    end\n");
        ASSERT_EQ(r.result.exit_status, 0);
        EXPECT_EQ(r.real(0), c.error);
    }
}

TEST(DigitisedSound, ANewSoundReplacesThePlayingOneAtOnceAndTheEndStopsIt) {
    SoundRun r;
    sox_make(r, "A.RAW", "-r 11000 -b 8 -e unsigned -t raw", "2 sine 300");
    sox_make(r, "B.RAW", "-r 11000 -b 8 -e unsigned -t raw", "0.5 sine 700");
    // A starts; six ticks later B takes over; the program ends three ticks
    // later while B plays. (A tone of 15 Hz keeps the speaker quiet; the
    // next tone statement waits for its ticks.)
    r.run(
        ".int playing after_b\n"
        "    play #\"A.RAW\", #1\n"
        "    tone #15, #5\n"
        "    tone #15, #0\n"
        "    let soundstatus(#1), i:playing\n"
        "    play #\"B.RAW\", #1\n"
        "    tone #15, #2\n"
        "    tone #15, #0\n"
        "    let soundstatus(#2), i:after_b\n"
        "    end\n");
    ASSERT_EQ(r.result.exit_status, 0);
    EXPECT_EQ(int_var(*r.rt, kIntVar, 1), 1);  // A was playing
    EXPECT_EQ(int_var(*r.rt, kIntVar, 2), 1);  // B plays
    const auto spans = sounding_spans(r.heard);
    ASSERT_EQ(spans.size(), 1u);
    // Sound to the end of the run, and no longer: the end stopped B.
    EXPECT_NEAR(static_cast<double>(spans[0].end), static_cast<double>(sample_at_ms(r.end_ms)), 60);
    EXPECT_NEAR(static_cast<double>(r.end_ms), static_cast<double>(ms_of_tick(9)), 2);
    // A until B's statement at tick 6, then B.
    const int64_t switched = sample_at_ms(ms_of_tick(6));
    const auto b = bytes_of(r.path("B.RAW"));
    const double a_before = tone_amplitude(r.heard, 100, switched - 100, 300);
    const double b_before = tone_amplitude(r.heard, 100, switched - 100, 700);
    const double a_after = tone_amplitude(r.heard, switched + 100, spans[0].end - 100, 300);
    const double b_after = tone_amplitude(r.heard, switched + 100, spans[0].end - 100, 700);
    EXPECT_GT(a_before, 10000);
    EXPECT_GT(b_after, 10000);
    EXPECT_LT(b_before, a_before / 100);
    EXPECT_LT(a_after, b_after / 100);
    const std::vector<uint8_t> b_heard(b.begin(), b.begin() + 11000 * 3 * 10 / 182);
    EXPECT_LT(fit_played(r.heard, b_heard, 11000, switched - 50, switched + 50).error, 0.15);
}

TEST(DigitisedSound, CardSettingsFromBlasterOrAProbe) {
    struct Case {
        const char* what;
        std::optional<platform::CardLocation> card;
        std::optional<std::string> blaster;
        int status_probe;     // soundstatus(0): installed, probing allowed
        int status_no_probe;  // soundstatus(-1) in a run of its own: BLASTER alone
        bool sounds;          // a played file is heard
    };
    using L = platform::CardLocation;
    const Case cases[] = {
        {"default card, no BLASTER", L{}, std::nullopt, 1, 0, true},
        {"no card, no BLASTER", std::nullopt, std::nullopt, 0, 0, false},
        {"BLASTER names the card", L{0x220, 7}, "A220 I7 D1", 1, 1, true},
        {"BLASTER names other hardware: installed, silent", L{0x220, 5}, "A220 I7 D1", 1, 1, false},
        {"BLASTER without an I: a probe finds the card", L{0x240, 5}, "A240 D1", 1, 0, true},
        {"BLASTER without an A", L{}, "I5", 1, 0, true},
        {"interrupt 0 in BLASTER is failure", L{}, "A220 I0", 0, 0, false},
        {"a card where no probe looks, named by BLASTER", L{0x280, 5}, "A280 I5", 1, 1, true},
        {"a card where no probe looks, no BLASTER", L{0x280, 5}, std::nullopt, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto prepare = [&](SoundRun& r) {
            r.machine->sound.card().fit(c.card);
            r.machine->sound.blaster = c.blaster;
            sox_make(r, "S.RAW", "-r 11000 -b 8 -e unsigned -t raw", "0.5 sine 300");
        };
        SoundRun probe;
        prepare(probe);
        probe.run(
            ".real err=0\n.int installed playing\n    trap #5\n    let soundstatus(#0), i:installed\n"
            "    play #\"S.RAW\", #1\n    tone #15, #1\n    tone #15, #0\n    let soundstatus(#1), i:playing\n"
            "    end\n");
        EXPECT_EQ(int_var(*probe.rt, kIntVar, 1), c.status_probe);
        EXPECT_EQ(int_var(*probe.rt, kIntVar, 2), c.sounds ? 1 : 0);
        EXPECT_EQ(!sounding_spans(probe.heard).empty(), c.sounds);
        EXPECT_EQ(probe.real(0), c.status_probe ? 0.0f : 1054.0f);

        SoundRun no_probe;
        prepare(no_probe);
        no_probe.run(".int installed\n    let soundstatus(#-1), i:installed\n    end\n");
        EXPECT_EQ(int_var(*no_probe.rt, kIntVar, 1), c.status_no_probe);
    }
}

}  // namespace
}  // namespace vex::test
