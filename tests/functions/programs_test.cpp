// The functions as programs call them: each program of
// tests/programs/functions stores its results in variables.
#include <gtest/gtest.h>

#include <cmath>

#include "functions/program_run.h"

namespace vex::test {
namespace {

// Variables are read back as floats, so each library result is narrowed to float before the exact
// comparison; the unrounded double would seldom match.
TEST(NumericPrograms, ResultsAtSinglePrecision) {
    ProgramRun run(program_source("numeric.vas"));
    ASSERT_EQ(run.result.exit_status, 0) << run.stdio->output;
    EXPECT_EQ(run.real(1), -3);
    EXPECT_EQ(run.real(2), -3);
    // The same wrapped value that 40000 gives in the floor table of numeric_test.cpp.
    EXPECT_EQ(run.real(3), -25536);
    EXPECT_EQ(run.real(4), -2);
    EXPECT_EQ(run.real(5), 2);
    EXPECT_EQ(run.real(6), 0.1f);
    EXPECT_EQ(run.real(7), static_cast<float>(std::cos(1.0)));
    EXPECT_EQ(run.real(8), static_cast<float>(std::sin(1.0)));
    EXPECT_EQ(run.real(9), static_cast<float>(std::tan(1.0)));
    EXPECT_EQ(run.real(10), static_cast<float>(std::atan(1.0)));
    EXPECT_EQ(run.real(11), static_cast<float>(std::sqrt(2.0)));
    EXPECT_EQ(run.real(12), 0.0f);
    // -0 compares equal to 0, so the check above cannot tell them apart and the sign bit is tested
    // on its own.
    EXPECT_TRUE(std::signbit(run.real(12)));  // the square root of -0 is -0
    EXPECT_EQ(run.real(13), 1);
    EXPECT_EQ(run.real(14), 0);
    EXPECT_EQ(run.real(15), 0);
    EXPECT_EQ(run.real(16), static_cast<float>(std::atan(1e30)));
}

// The program reaches its normal end, exit status 0, although several calls fail on the way. NaN
// is unequal even to itself, hence isnan instead of EXPECT_EQ.
TEST(NumericPrograms, TrappedMathErrorsGiveNaNAndTheLibraryLine) {
    ProgramRun run(program_source("math_errors_trapped.vas"));
    ASSERT_EQ(run.result.exit_status, 0) << run.stdio->output;
    EXPECT_TRUE(std::isnan(run.real(1)));
    EXPECT_EQ(run.real(2), 2001);
    EXPECT_TRUE(std::isnan(run.real(3)));
    EXPECT_EQ(run.real(4), 2005);
    EXPECT_EQ(run.real(5), 1);
    EXPECT_TRUE(std::isnan(run.real(6)));
    EXPECT_EQ(run.real(7), 0);
    // These lines are looked for in the host's standard error, which ProgramRun captures during
    // the run, not in the program's own output.
    EXPECT_NE(run.err.find("sqrt: DOMAIN error\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("sin: TLOSS error\n"), std::string::npos) << run.err;
}

TEST(NumericPrograms, UntrappedMathErrorEndsTheProgram) {
    ProgramRun run(program_source("math_error_untrapped.vas"));
    EXPECT_EQ(run.result.error_code, 2005);
    // The exit status keeps only the low byte of the error code: 2005 - 7 * 256 = 213.
    EXPECT_EQ(run.result.exit_status, 2005 & 0xFF);
    EXPECT_EQ(run.real(1), 0);  // the statement after it never ran
}

TEST(RandomPrograms, SequenceFromStartAndReseedFromTheClock) {
    ProgramRun run(program_source("random.vas"));
    ASSERT_EQ(run.result.exit_status, 0) << run.stdio->output;
    // Each step multiplies the state by 22695477 and adds 1, modulo 2^32, and the output is bits
    // 16 to 30. From state 1 the first step gives 22695478, and 22695478 >> 16 is 346.
    const int outputs[] = {346, 130, 10982, 1090, 11656};
    // Dividing by 32767, the largest output, means that 1.0 itself can come up.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(run.real(1 + i), outputs[i] / 32767.0f) << i;
    EXPECT_EQ(run.real(6), 5);
    // The seventh output (the sixth went to the bounds 5 and 5).
    uint32_t state = 1;
    // The sequence is replayed from its start, because each output depends on all the steps before
    // it. Unsigned arithmetic supplies the wrap at 32 bits.
    for (int i = 0; i < 7; ++i) state = state * 22695477u + 1u;
    const int r7 = (state >> 16) & 0x7FFF;
    // With a divisor of 32768 the result stays in 1 to 6: the largest output gives 6 * 32767 /
    // 32768 = 5, plus 1.
    EXPECT_EQ(run.real(7), 1 + (6 * r7) / 32768);
    EXPECT_EQ(run.real(8), 10);
    // The virtual clock starts at midnight, a few milliseconds ago: state 0,
    // whatever the argument of the randomize statement was.
    uint32_t seeded = 0;
    seeded = seeded * 22695477u + 1u;
    // One step from state 0 gives 1, whose bits 16 to 30 are all zero, so the expected value is 0.
    EXPECT_EQ(run.real(9), static_cast<float>((seeded >> 16) & 0x7FFF) / 32767.0f);
}

TEST(StringPrograms, PartsSearchesAndBuilders) {
    ProgramRun run(program_source("strings.vas"));
    ASSERT_EQ(run.result.exit_status, 0) << run.stdio->output;
    EXPECT_EQ(run.string(1), "a");
    EXPECT_EQ(run.string(2), "cd");
    EXPECT_EQ(run.string(3), "e");
    EXPECT_EQ(run.string(4), "bcde");
    EXPECT_EQ(run.string(5), "xxx");
    EXPECT_EQ(run.string(6), "AAA");
    // Built by length, since a literal of zero characters would convert to an empty string.
    EXPECT_EQ(run.string(7), std::string(3, '\0'));
    EXPECT_EQ(run.string(8), "A1Z{");
    EXPECT_EQ(run.string(9), "A");
    EXPECT_EQ(run.string(10), "    ");
    EXPECT_EQ(run.string(11), "ab");
    EXPECT_EQ(run.string(12), "");
    EXPECT_EQ(run.real(1), 65);
    EXPECT_EQ(run.real(2), 0);
    EXPECT_EQ(run.real(3), 5);
    EXPECT_EQ(run.real(4), 3);
    EXPECT_EQ(run.real(5), 5);
    EXPECT_EQ(run.real(6), 7);
}

// There is no check for exit status 0 here, because the program is meant to end in an error. The
// variables show what happened before that, and error_code shows the error that ended it.
TEST(StringPrograms, CharacterCodeOfEmptyStringIsError1004) {
    ProgramRun run(program_source("empty_char_code.vas"));
    EXPECT_EQ(run.real(2), 1004);   // trapped: the statement was abandoned
    EXPECT_EQ(run.real(1), 9);
    EXPECT_EQ(run.result.error_code, 1004);  // untrapped: the end
    EXPECT_EQ(run.real(3), 0);
}

TEST(ConversionPrograms, ValueAndNumberText) {
    ProgramRun run(program_source("conversions.vas"));
    ASSERT_EQ(run.result.exit_status, 0) << run.stdio->output;
    EXPECT_EQ(run.real(1), 16);
    EXPECT_EQ(run.real(2), 255);
    EXPECT_EQ(run.real(3), 12);
    EXPECT_EQ(run.real(4), -250);
    EXPECT_EQ(run.real(5), 0);
    EXPECT_EQ(run.string(1), " 2.5");
    EXPECT_EQ(run.string(2), " 5");
    EXPECT_EQ(run.string(3), "-5");
    EXPECT_EQ(run.string(4), " 100000");
    EXPECT_EQ(run.string(5), " 0.333333");
    // 1234567.5 needs 22 significant bits and a float has 24, so the text is the same whether the
    // value was held in single or double precision.
    EXPECT_EQ(run.string(6), " 1234567.5");
}

TEST(SystemPrograms, CommandLineDirectoriesAndTextModeFacts) {
    const std::string dir = make_temp_dir();
    ProgramRun run(program_source("system.vas"), std::string("  abc def"), dir);
    ASSERT_EQ(run.result.exit_status, 0) << run.stdio->output;
    // The leading spaces of the argument are dropped and the inner one is kept.
    EXPECT_EQ(run.string(1), "abc def");
    EXPECT_EQ(run.string(2), "SYSTEM");
    EXPECT_EQ(run.string(3), "C:\\");
    EXPECT_EQ(run.string(4), "C:\\");
    EXPECT_EQ(run.string(5), "c:\\");
    EXPECT_EQ(run.string(6), "");
    EXPECT_EQ(run.string(7), "");  // drive Q: is not mapped
    // 600000 free at start, less the two arenas of 65535 bytes each.
    EXPECT_EQ(run.real(1), (600000 - 2 * 65535) / 16 * 16);
    EXPECT_EQ(run.real(2), 80);
    EXPECT_EQ(run.real(3), 25);
    EXPECT_EQ(run.real(4), 0);
    EXPECT_EQ(run.real(5), 5);
    EXPECT_EQ(run.real(6), 0);
    EXPECT_EQ(run.real(7), 16);
    EXPECT_EQ(run.real(8), 0);
    // The virtual clock starts at midnight and has moved a few milliseconds.
    EXPECT_EQ(run.string(8), "00:00:00");
    // Only the shape of the date is checked: ten characters with a slash at index 2, as in
    // 03/07/1994.
    EXPECT_EQ(run.string(9).size(), 10u);
    EXPECT_EQ(run.string(9)[2], '/');
    // An upper bound is enough, as the exact reading depends on how far the clock moved during the
    // run.
    EXPECT_LT(run.real(9), 1.0f);
}

TEST(SystemPrograms, CurrentDirectoryFollowsTheDosLayer) {
    const std::string dir = make_temp_dir();
    ASSERT_EQ(run_process("mkdir " + shell_quote(dir + "/games")).exit_status, 0);
    // The callback runs after drive C: is configured and before the program starts, so the program
    // finds the directory already changed. The host folder is in lower case and the DOS path in
    // upper case, so the lookup must ignore case.
    ProgramRun run(program_source("system.vas"), std::nullopt, dir, [](platform::Machine& m) {
        // A failing ASSERT leaves only this lambda; the constructor would still go on and run the
        // program.
        ASSERT_EQ(m.dos.change_directory("\\GAMES"), platform::DosError::kNone);
    });
    ASSERT_EQ(run.result.exit_status, 0) << run.stdio->output;
    EXPECT_EQ(run.string(1), "");  // no command-line argument
    EXPECT_EQ(run.string(3), "C:\\GAMES");
    EXPECT_EQ(run.string(4), "C:\\GAMES");
    EXPECT_EQ(run.string(5), "c:\\GAMES");
}

// Codes that name no built-in, and user function codes the program has no
// entry for, end the program with a runtime error instead of reaching
// past the user function table.
TEST(FunctionCodes, CodesOutsideTheTableEndTheProgram) {
    const char* calls[] = {"fn:0()", "fn:2()", "fn:48()", "fn:79()", "fn:85()", "fn:150()", "fn:199()",
                           "fn:200()", "fn:65535()"};
    // Each code ends its program, so each needs a machine and runtime of its own.
    for (const char* call : calls) {
        // The second let would store 1 in x. Finding 0 there afterwards shows that the program
        // stopped at the call and that the call stored no other value.
        ProgramRun run(std::string(".real x\n    let ") + call + ", r:x\n    let #1.0, r:x\n    end\n");
        EXPECT_EQ(run.result.error_code, 989) << call;
        EXPECT_EQ(run.real(1), 0) << call;
        EXPECT_NE(run.err.find("function"), std::string::npos) << call << ": " << run.err;
    }
}

}  // namespace
}  // namespace vex::test
