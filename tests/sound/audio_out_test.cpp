// runvex as a process with its sound options: the WAV file of what the
// machine sounds measured by sox, the same file on every virtual-clock run,
// a whole file however the run ends, the card's options and BLASTER, and the
// host's audio device through SDL (its disk driver stands in for a device).
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <sstream>

#include "sound/audio_measure.h"
#include "sound/sound_run.h"

namespace vex::test {
namespace {

std::string assemble_to(const std::string& dir, const std::string& name, const std::string& source) {
    std::vector<vexasm::Diagnostic> diagnostics;
    const std::string bytes = vexasm::assemble(source, {}, diagnostics);
    for (const auto& d : diagnostics) ADD_FAILURE() << vexasm::format_diagnostic(d);
    const std::string exe = dir + "/" + name;
    write_file(exe, bytes);
    return exe;
}

std::string runvex(const std::string& options, const std::string& exe) {
    return shell_quote(VEX_RUNVEX) + " --frontend=headless --mirror=off --audio=none " + options + " " +
           shell_quote(exe) + " </dev/null";
}

// The number after `label` in sox's stat report.
double stat_value(const std::string& report, const std::string& label) {
    const size_t at = report.find(label);
    if (at == std::string::npos) return -1;
    return std::atof(report.c_str() + report.find(':', at) + 1);
}

// sox's stat of `wav` between `from` and `to` seconds, after `effects`.
std::string sox_stat(const std::string& wav, double from, double to, const std::string& effects = "") {
    std::ostringstream cmd;
    cmd << "sox " << shell_quote(wav) << " -n trim " << from << " =" << to << " " << effects << " stat 2>&1";
    return run_process(cmd.str()).out;
}

// The strongest frequency sox's spectrum finds in [from, to) seconds, summed
// over its windows (bins of 44100 / 4096 Hz).
double sox_peak_hz(const std::string& wav, double from, double to) {
    std::ostringstream cmd;
    cmd << "sox " << shell_quote(wav) << " -n trim " << from << " =" << to
        << " stat -freq 2>&1 | awk 'NF == 2 && $1 + 0 > 0 { p[$1] += $2 } END { for (f in p) if (p[f] > m) { m = p[f]; "
           "best = f }; print best }'";
    return std::atof(run_process(cmd.str()).out.c_str());
}

double seconds_of_tick(uint64_t tick) { return static_cast<double>(ms_of_tick(tick)) / 1000; }

// Silence for 5 ticks, 440 Hz to the first poll after 18 more (tick 24),
// silence to tick 27, the card's 1000 Hz WAVE file from then on (0.3 s),
// silence to tick 37.
const char* const kProgram = R"(
    tone #15, #4
    tone #440, #18
    tone #15, #2
    tone #15, #0
    play #"K.WAV", #1
    tone #15, #9
    tone #15, #0
    end
)";

class AudioOut : public ::testing::Test {
protected:
    void SetUp() override {
        const auto made = run_process("sox -r 22050 -n -c 1 -r 22050 -b 8 -e unsigned " + shell_quote(dir + "/K.WAV") +
                                      " synth 0.3 sine 1000 vol 0.5");
        ASSERT_EQ(made.exit_status, 0) << made.err;
        exe = assemble_to(dir, "TONES.EXE", kProgram);
    }
    std::string dir = make_temp_dir();
    std::string exe;
};

TEST_F(AudioOut, SoxMeasuresTheTonesAndTheCardWhereTheTicksPutThem) {
    const std::string wav = dir + "/out.wav";
    const auto run =
        run_process("cd " + shell_quote(dir) + " && " + runvex("--clock=virtual --audio-out=out.wav", exe));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const WavFile w = read_wav16(wav);
    ASSERT_TRUE(w.ok) << w.problem;
    EXPECT_EQ(w.rate, 44100u);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 16);

    const std::string whole = sox_stat(wav, 0, seconds_of_tick(40));
    EXPECT_NEAR(stat_value(whole, "Length (seconds)"), seconds_of_tick(37), 0.003) << whole;
    // Silence before the tone, between the tone and the card, and after the card.
    for (auto [from, to] : {std::pair{0.0, seconds_of_tick(5) - 0.002},
                            std::pair{seconds_of_tick(24) + 0.002, seconds_of_tick(27) - 0.002},
                            std::pair{seconds_of_tick(27) + 0.302, seconds_of_tick(37)}}) {
        EXPECT_LT(stat_value(sox_stat(wav, from, to), "Maximum amplitude"), 0.005) << from << " to " << to;
    }
    // The tone's length from sox's trim of the silence around it.
    const std::string tone = sox_stat(wav, 0, seconds_of_tick(26), "silence 1 1s 1% reverse silence 1 1s 1% reverse");
    EXPECT_NEAR(stat_value(tone, "Length (seconds)"), seconds_of_tick(24) - seconds_of_tick(5), 0.002) << tone;
    EXPECT_NEAR(sox_peak_hz(wav, seconds_of_tick(5) + 0.05, seconds_of_tick(24) - 0.05), 440, 44100.0 / 4096);
    // The card's sound at its file's frequency, for the file's 0.3 s.
    EXPECT_NEAR(sox_peak_hz(wav, seconds_of_tick(27) + 0.02, seconds_of_tick(27) + 0.28), 1000, 44100.0 / 4096);
    const std::string card =
        sox_stat(wav, seconds_of_tick(26), seconds_of_tick(37), "silence 1 1s 1% reverse silence 1 1s 1% reverse");
    EXPECT_NEAR(stat_value(card, "Length (seconds)"), 0.3, 0.002) << card;
}

TEST_F(AudioOut, VirtualClockRunsWriteTheSameFileEveryTime) {
    std::string first;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "run" + std::to_string(i) + ".wav";
        const auto run =
            run_process("cd " + shell_quote(dir) + " && " + runvex("--clock=virtual --audio-out=" + name, exe));
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const std::string bytes = read_file(dir + "/" + name);
        ASSERT_GT(bytes.size(), 44u + 2 * 44100);
        if (i == 0) first = bytes;
        else EXPECT_TRUE(bytes == first) << "run " << i << " differs";
    }
}

TEST_F(AudioOut, TheFileIsWholeHoweverTheRunEnds) {
    // A tone that never stops, in a loop without end.
    const std::string forever = assemble_to(
        dir, "FOREVER.EXE", ".int k\n    tone #440, #0\ntop:\n    let {ti0 = add.i i:k, #1} ti0, i:k\n    jmp top\n");
    const std::string failing =
        assemble_to(dir, "FAIL.EXE", "    tone #440, #4\n    tone #15, #0\n    play #\"NONE.WAV\", #0\n    end\n");
    struct Case {
        const char* what;
        std::string command;  // in `dir`
        int exit_status;
        double min_seconds;
    };
    const Case cases[] = {
        {"untrapped runtime error", runvex("--clock=virtual --audio-out=out.wav", failing), 1055 & 0xFF,
         seconds_of_tick(5)},
        {"statement budget", runvex("--clock=virtual --max-statements=3000000 --audio-out=out.wav", forever), 124, 0.1},
        {"SIGTERM",
         "{ " + runvex("--audio-out=out.wav", forever) + " & } ; pid=$!; sleep 0.6; kill -TERM $pid; wait $pid",
         128 + SIGTERM, 0.2},
        {"SIGINT",
         "{ " + runvex("--audio-out=out.wav", forever) + " & } ; pid=$!; sleep 0.6; kill -INT $pid; wait $pid",
         128 + SIGINT, 0.2},
        {"SIGHUP",
         "{ " + runvex("--audio-out=out.wav", forever) + " & } ; pid=$!; sleep 0.6; kill -HUP $pid; wait $pid",
         128 + SIGHUP, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = run_process("cd " + shell_quote(dir) + " && rm -f out.wav && " + c.command);
        EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
        const WavFile w = read_wav16(dir + "/out.wav");
        ASSERT_TRUE(w.ok) << w.problem;
        EXPECT_GT(static_cast<double>(w.samples.size()) / 44100, c.min_seconds);
        // Sound up to the end: the last moments are not lost.
        const auto spans = sounding_spans(w.samples);
        ASSERT_FALSE(spans.empty());
        if (std::string(c.what) != "untrapped runtime error") {
            EXPECT_GE(spans.back().end, static_cast<int64_t>(w.samples.size()) - 60);
        }
    }

    // SIGKILL cannot be caught: what reached the file is described by its header.
    const auto run =
        run_process("cd " + shell_quote(dir) + " && rm -f out.wav && { " + runvex("--audio-out=out.wav", forever) +
                    " & } ; pid=$!; sleep 1.2; kill -KILL $pid; wait $pid");
    EXPECT_EQ(run.exit_status, 128 + SIGKILL);
    const std::string bytes = read_file(dir + "/out.wav");
    ASSERT_GE(bytes.size(), 44u);
    const auto le32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                                     static_cast<uint8_t>(bytes[at + 2]) << 16 |
                                     static_cast<uint8_t>(bytes[at + 3]) << 24);
    };
    EXPECT_EQ(le32(4), le32(40) + 36);
    EXPECT_LE(le32(40), bytes.size() - 44);
    EXPECT_GT(le32(40), 2u * 44100 / 2);  // at least half a second reached the disk
}

TEST_F(AudioOut, CardOptionsAndBlaster) {
    const std::string probe = assemble_to(dir, "PROBE.EXE", R"(.real err=0
.int found
    trap #5
    let soundstatus(#0), i:found
    print i:found
    play #"K.WAV", #0
    print r:err
    end
)");
    struct Case {
        const char* options;
        const char* blaster;  // nullptr: not set
        const char* printed;
    };
    const Case cases[] = {
        {"", nullptr, " 1 \n 0 \n"},
        {"--sound-card=none", nullptr, " 0 \n 1054 \n"},
        {"--sound-card=none", "A220 I5 D1", " 1 \n 0 \n"},  // the driver is installed, nothing answers
        {"--sound-card=240,7", nullptr, " 1 \n 0 \n"},
        {"--sound-card=280,7", nullptr, " 0 \n 1054 \n"},
        {"--sound-card=280,7", "A280 I7 D1 H5", " 1 \n 0 \n"},
        {"--sound-card=280,7", "I7", " 0 \n 1054 \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " BLASTER=" + (c.blaster ? c.blaster : "(unset)"));
        const std::string env = c.blaster ? "BLASTER=" + shell_quote(c.blaster) + " " : "unset BLASTER; ";
        const std::string command = shell_quote(VEX_RUNVEX) + " --frontend=headless --audio=none --clock=virtual " +
                                    c.options + " " + shell_quote(probe) + " </dev/null";
        const auto run = run_process("cd " + shell_quote(dir) + " && " + env + command);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.out, c.printed);
    }
    for (const char* wrong : {"--sound-card=", "--sound-card=220", "--sound-card=xyz,5", "--sound-card=220,16",
                              "--audio=loud", "--audio-out="}) {
        const auto run = run_process(shell_quote(VEX_RUNVEX) + " " + wrong + " " + shell_quote(probe) + " </dev/null");
        EXPECT_EQ(run.exit_status, 2) << wrong;
        EXPECT_NE(run.err.find("runvex: "), std::string::npos) << wrong;
    }
    const auto unwritable =
        run_process(shell_quote(VEX_RUNVEX) + " --audio-out=" + shell_quote(dir + "/no/such/a.wav") + " " +
                    shell_quote(probe) + " </dev/null");
    EXPECT_EQ(unwritable.exit_status, 2);
    EXPECT_NE(unwritable.err.find("cannot create the audio file"), std::string::npos) << unwritable.err;
}

TEST_F(AudioOut, TheHostDeviceHearsTheMachineThroughSdl) {
    // SDL's disk driver writes what a device would play, in real time.
    const std::string raw = dir + "/device.raw";
    // The device starts late and the run's own clock is the wall's: find the
    // tone and the card's sound rather than expecting them at set samples.
    // A gap shorter than 0.1 s would be the device running dry on a busy
    // host; the program's own gap is three ticks. A host so busy that the
    // device runs dry for longer splits a sound in two: such a run is tried
    // again, up to three runs in all.
    WavFile w;
    std::vector<Span> spans;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const auto run =
            run_process("cd " + shell_quote(dir) + " && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + shell_quote(raw) +
                        " " + shell_quote(VEX_RUNVEX) + " --frontend=headless --mirror=off --audio=sdl " +
                        shell_quote(exe) + " </dev/null");
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const auto as_wav = run_process("sox -t raw -r 44100 -e signed -b 16 -c 1 " + shell_quote(raw) + " " +
                                        shell_quote(dir + "/device.wav"));
        ASSERT_EQ(as_wav.exit_status, 0) << as_wav.err;
        w = read_wav16(dir + "/device.wav");
        ASSERT_TRUE(w.ok) << w.problem;
        spans = sounding_spans(w.samples, 200, 4410);
        if (spans.size() == 2u) break;
    }
    ASSERT_EQ(spans.size(), 2u);
    const double tone_s = static_cast<double>(spans[0].end - spans[0].begin) / 44100;
    EXPECT_NEAR(tone_s, 18.5 * 65536 / 1193181.0, 0.06);
    const int64_t middle = (spans[0].begin + spans[0].end) / 2;
    EXPECT_NEAR(median_period_frequency(w.samples, middle - 6000, middle + 6000), 440.13, 0.5);
    EXPECT_NEAR(static_cast<double>(spans[1].end - spans[1].begin) / 44100, 0.3, 0.03);
    EXPECT_GT(tone_amplitude(w.samples, spans[1].begin + 500, spans[1].end - 500, 1000), 5000);
}

}  // namespace
}  // namespace vex::test

namespace vex::test {
namespace {

TEST(ToneInAKeyWait, EndsOnTimeWhileTheProgramWaitsForAKey) {
    const std::string dir = make_temp_dir();
    const std::string exe = assemble_to(dir, "WAIT.EXE", ".string a\n    tone #440, #9\n    input s:a\n    end\n");
    // The key comes two seconds into the run; the tone's ticks are up long before.
    const auto run = run_process("cd " + shell_quote(dir) + " && " +
                                 runvex("--clock=virtual --keys='{Wait 2000}x{Enter}' --audio-out=out.wav", exe));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const WavFile w = read_wav16(dir + "/out.wav");
    ASSERT_TRUE(w.ok) << w.problem;
    EXPECT_GT(w.samples.size(), 2u * 44100);
    const auto spans = sounding_spans(w.samples);
    ASSERT_EQ(spans.size(), 1u);
    // Stopped at the key wait's first poll after tick 9 (each poll moves the virtual clock 1 ms).
    EXPECT_NEAR(static_cast<double>(spans[0].end), static_cast<double>(sample_at_ms(ms_of_tick(10) + 1)), 45);
}

TEST(ToneInAKeyWait, EndsOnItsTickWhenTheHostRunsTheMachineLate) {
    // The run is stopped from 0.2 s to 0.8 s, past the tone's end: on the
    // machine's clock the tone still lasts its nine to ten ticks.
    const std::string dir = make_temp_dir();
    const std::string exe = assemble_to(dir, "WAIT.EXE", ".string a\n    tone #440, #9\n    input s:a\n    end\n");
    const auto run = run_process("cd " + shell_quote(dir) + " && { " +
                                 runvex("--keys='{Wait 1500}x{Enter}' --audio-out=out.wav", exe) +
                                 " & pid=$!; sleep 0.2; kill -STOP $pid; sleep 0.6; kill -CONT $pid; wait $pid; }");
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const WavFile w = read_wav16(dir + "/out.wav");
    ASSERT_TRUE(w.ok) << w.problem;
    const auto spans = sounding_spans(w.samples);
    ASSERT_EQ(spans.size(), 1u);
    const double seconds = static_cast<double>(spans[0].end - spans[0].begin) / 44100;
    EXPECT_GE(seconds, seconds_of_tick(9) - 0.01);
    EXPECT_LE(seconds, seconds_of_tick(10) + 0.01);
}

TEST(ToneInAKeyWait, EndsOnTimeWhileTheProgramPollsTheKeyFunction) {
    // A loop of key-function polls reaches a statement poll only every few
    // thousand statements: the polls themselves end the tone.
    const std::string dir = make_temp_dir();
    const std::string exe = assemble_to(dir, "POLL.EXE",
                                        ".string k\n    tone #440, #9\nwait:\n    let inkey(), s:k\n"
                                        "    jifv {ti0 = eq s:k, #\"\"} ti0, done\n    jmp wait\ndone:\n    end\n");
    const auto run = run_process("cd " + shell_quote(dir) + " && " +
                                 runvex("--clock=virtual --keys='{Wait 3000}x' --audio-out=out.wav", exe));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const WavFile w = read_wav16(dir + "/out.wav");
    ASSERT_TRUE(w.ok) << w.problem;
    const auto spans = sounding_spans(w.samples);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(static_cast<double>(spans[0].end), static_cast<double>(sample_at_ms(ms_of_tick(10) + 1)), 45);
}

}  // namespace
}  // namespace vex::test

namespace vex::test {
namespace {

// The terminal front end sounds on the host's device as the headless one
// does: runvex in a tmux pane (a real terminal) with SDL's disk driver
// standing in for the device.
TEST(TerminalFrontEnd, SoundsOnTheHostDevice) {
    ASSERT_EQ(run_process("tmux -V >/dev/null 2>&1").exit_status, 0) << "tmux is not installed";
    const std::string dir = make_temp_dir();
    const std::string exe = assemble_to(dir, "TWO.EXE", "    tone #440, #9\n    tone #660, #9\n    end\n");
    const std::string raw = dir + "/device.raw";
    const std::string script = "cd " + shell_quote(dir) +
                               " && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + shell_quote(raw) + " " +
                               shell_quote(VEX_RUNVEX) +
                               " --frontend=terminal --audio=sdl TWO.EXE; echo $? > status.tmp; mv status.tmp status";
    const std::string socket = "vex-sound-" + std::to_string(::getpid());
    const auto started = run_process("tmux -L " + socket + " -f /dev/null new-session -d -x 80 -y 25 " +
                                     shell_quote(script + "; exec sleep 30") + " 2>&1");
    ASSERT_EQ(started.exit_status, 0) << started.out;
    // Two tones of nine to ten ticks each (the first tick starts part-way).
    std::string status;
    for (int i = 0; i < 300 && status.empty(); ++i) {
        status = read_file(dir + "/status");
        if (status.empty()) usleep(50000);
    }
    run_process("tmux -L " + socket + " kill-server >/dev/null 2>&1");
    ASSERT_EQ(status, "0\n") << "runvex in the terminal did not end well";

    const auto as_wav = run_process("sox -t raw -r 44100 -e signed -b 16 -c 1 " + shell_quote(raw) + " " +
                                    shell_quote(dir + "/device.wav"));
    ASSERT_EQ(as_wav.exit_status, 0) << as_wav.err;
    const WavFile w = read_wav16(dir + "/device.wav");
    ASSERT_TRUE(w.ok) << w.problem;
    // One stretch of sound (a gap under 0.1 s would be the device running dry
    // on a busy host), 440 Hz in its first half and 660 Hz in its second.
    const auto spans = sounding_spans(w.samples, 200, 4410);
    ASSERT_EQ(spans.size(), 1u);
    const double length_s = static_cast<double>(spans[0].end - spans[0].begin) / 44100;
    EXPECT_NEAR(length_s, 19 * 65536 / 1193181.0, 0.1);
    const int64_t quarter = (spans[0].end - spans[0].begin) / 4;
    const int64_t first = spans[0].begin + quarter, second = spans[0].end - quarter;
    EXPECT_NEAR(crossing_frequency(w.samples, first - 4000, first + 4000), 440.13, 0.5);
    EXPECT_NEAR(crossing_frequency(w.samples, second - 4000, second + 4000), 1193181.0 / (1193181 / 660), 0.5);
}

}  // namespace
}  // namespace vex::test
