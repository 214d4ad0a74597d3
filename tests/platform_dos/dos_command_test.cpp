/*
 * Checks shell commands started by the DOS layer: whether one runs at all, in which host
 * directory, and how its output is turned into DOS text. The fixture maps drive C to a temporary
 * folder and gathers the output in shown, which is emptied before each run. COMSPEC is cleared at
 * set-up because the process's environment outlives a test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/dos/dos_command.h"
#include "support/test_support.h"

namespace vex::platform {
namespace {

struct CommandFixture : ::testing::Test {
    std::string dir = test::make_temp_dir();
    Dos dos;
    std::string shown;
    void SetUp() override {
        unsetenv("COMSPEC");
        DosOptions o;
        o.drive_dirs[2] = dir;
        std::string problem;
        ASSERT_TRUE(dos.configure(o, problem));
        mkdir((dir + "/Work").c_str(), 0777);
    }
    bool run(std::string_view line) {
        shown.clear();
        return dos.run_command(line, [&](std::string_view s) { shown.append(s); }, nullptr);
    }
};

TEST_F(CommandFixture, RunsInTheCurrentDirectoryAndShowsItsOutputAsDosText) {
    ASSERT_EQ(dos.change_directory("WORK"), DosError::kNone);
    ASSERT_TRUE(run("pwd; echo oops >&2; printf 'caf\\303\\251 \\342\\230\\203\\n'; echo made > out.txt"));
    // The two UTF-8 bytes of the accented e become 0x82, the snowman turns into a question mark,
    // and line feeds gain a carriage return.
    EXPECT_EQ(shown, dir + "/Work\r\noops\r\ncaf\x82 ?\r\n");
    EXPECT_EQ(test::read_file(dir + "/Work/out.txt"), "made\n");
    ASSERT_TRUE(run("printf 'a\\r\\nb'; exit 3"));  // a failing command is still a command that ran
    EXPECT_EQ(shown, "a\r\nb");
}

TEST_F(CommandFixture, NothingRunsWithoutAShell) {
    // 125 characters are refused, while the 123 of the next line run.
    EXPECT_FALSE(run(std::string(124, ' ') + "x"));
    EXPECT_TRUE(run(std::string(120, ' ') + "x=1"));
    setenv("COMSPEC", "/nonexistent/shell", 1);
    EXPECT_FALSE(run("echo hi > nocomspec.txt"));
    setenv("COMSPEC", "/bin/bash", 1);
    EXPECT_TRUE(run("echo $BASH_VERSION | cut -c1"));
    EXPECT_FALSE(shown.empty());
    unsetenv("COMSPEC");
    dos.shell_enabled = false;
    EXPECT_FALSE(run("echo hi > noshell.txt"));
    struct stat st {};
    EXPECT_NE(stat((dir + "/noshell.txt").c_str(), &st), 0);
    EXPECT_NE(stat((dir + "/nocomspec.txt").c_str(), &st), 0);
}

TEST(HostTextToDos, SequencesSplitAcrossChunks) {
    HostTextToDos t;
    std::string out = t.convert("x\xc3");
    out += t.convert("\xa9\n");
    out += t.convert("\xe2\x98");
    // finish gives one question mark for each of the two bytes left over from the unfinished
    // sequence.
    out += t.finish();
    EXPECT_EQ(out, "x\x82\r\n??");
}

}  // namespace
}  // namespace vex::platform
