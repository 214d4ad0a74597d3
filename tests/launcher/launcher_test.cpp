// Application files started as programs: the launcher finds runvex, hands it
// its own path and the arguments joined by line feeds, and becomes it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/linux_launcher.h"
#include "runtime/core/loader.h"
#include "support/test_support.h"
#include "tools/vexasm/launcher_stub.h"

namespace vex::test {
namespace {

namespace fs = std::filesystem;

// Stands in for runvex where a test looks at what the launcher hands over:
// the argument count, then each argument in angle brackets.
constexpr const char* kArgumentPrinter =
    "#!/bin/sh\n"
    "printf '%s:' \"$#\"\n"
    "for a in \"$@\"; do printf '<%s>' \"$a\"; done\n";

// Prints the command line between square brackets so that separators and trailing blanks can be
// seen in the output. Both print.semi statements leave the line open, so the text ends up on one
// line, such as [one two ].
constexpr const char* kShowsItsCommandLine =
    ".string c\n"
    "    let command(), s:c\n"
    "    print.semi #\"[\"\n"
    "    print.semi s:c\n"
    "    print #\"]\"\n"
    "    end\n";

class Launcher : public ::testing::Test {
protected:
    // dir/apps/APP with an argument-printing runvex beside it, dir/other empty.
    void SetUp() override {
        // The launcher reports its resolved path, and the tests compare it with strings built from
        // root_. A temporary folder reached through a symbolic link would make the two differ, so
        // the root is made canonical first.
        root_ = fs::canonical(make_temp_dir()).string();
        fs::create_directories(apps());
        fs::create_directories(other());
    }
    std::string apps() const { return root_ + "/apps"; }
    std::string other() const { return root_ + "/other"; }

    // Each call overwrites prog.vas, so the source of the latest call stays there for a test that
    // wants to assemble it again. The ASSERT leaves only this helper when vexasm fails; the
    // calling test goes on.
    void assemble(const std::string& source, const std::string& out) {
        write_file(root_ + "/prog.vas", source);
        const ProcessResult r =
            run_process(std::string(VEX_VEXASM) + " " + shell_quote(root_ + "/prog.vas") + " -o " + shell_quote(out));
        ASSERT_EQ(r.exit_status, 0) << r.err;
    }
    void put_script(const std::string& path, const std::string& text) {
        write_file(path, text);
        ::chmod(path.c_str(), 0755);
    }
    // The folder and PATH are quoted, but command goes in as it is, so the shell splits it and
    // reads its quotes. The PATH setting comes after cd and covers only this one command,
    // including the search for a name without a slash. Input from /dev/null keeps a program from
    // waiting for the terminal.
    ProcessResult run_in(const std::string& folder, const std::string& command, const std::string& path_variable) {
        return run_process("cd " + shell_quote(folder) + " && PATH=" + shell_quote(path_variable) + " " + command +
                           " </dev/null");
    }

    std::string root_;
};

TEST_F(Launcher, FillsExactlyTheBytesBeforeTheImage) {
    const std::string& bytes = vexasm::launcher_stub();
    ASSERT_EQ(bytes.size(), kImageOffset);
    // The literal is in two parts because E is a hexadecimal digit and would otherwise be read as
    // part of the \x7f escape.
    EXPECT_EQ(bytes.substr(0, 4), "\x7f" "ELF");
    // These two bounds give the padding check below something to look at: a search starting at or
    // past the end of the string returns npos and would pass without testing a byte.
    ASSERT_GT(launcher::kLinuxLauncherCodeSize, 0u);
    ASSERT_LT(launcher::kLinuxLauncherCodeSize, kImageOffset);
    EXPECT_EQ(bytes.find_first_not_of('\0', launcher::kLinuxLauncherCodeSize), std::string::npos);

    assemble(kShowsItsCommandLine, apps() + "/APP");
    const std::string file = read_file(apps() + "/APP");
    EXPECT_EQ(file.substr(0, kImageOffset), bytes);
    struct stat st {};
    ASSERT_EQ(::stat((apps() + "/APP").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    // prog.vas still holds the source assembled above, so the image written alone must equal the
    // full file from kImageOffset on. With no launcher in front it cannot be started, hence no
    // execute bit for owner, group or others.
    const ProcessResult image = run_process(std::string(VEX_VEXASM) + " " + shell_quote(root_ + "/prog.vas") +
                                            " --image-only -o " + shell_quote(apps() + "/APP.IMG"));
    ASSERT_EQ(image.exit_status, 0) << image.err;
    ASSERT_EQ(::stat((apps() + "/APP.IMG").c_str(), &st), 0);
    EXPECT_FALSE(st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
    EXPECT_EQ(read_file(apps() + "/APP.IMG"), file.substr(kImageOffset));
}

TEST_F(Launcher, HandsOverItsOwnPathAndTheArguments) {
    assemble(kShowsItsCommandLine, apps() + "/APP");
    put_script(apps() + "/runvex", kArgumentPrinter);
    fs::create_symlink(apps() + "/APP", other() + "/LINK");
    const std::string self = apps() + "/APP";
    struct Case {
        std::string folder, command, expected;
    };
    // Expected text is the argument count, then each argument in brackets. The runtime gets at
    // most two: the path, and one string in which a line feed follows every argument. So '' and 'a
    // b' become a lone line feed and "a b" with its own, while a start without arguments passes
    // the path alone. LINK is reported as the file it points to.
    const std::vector<Case> cases = {
        {apps(), "./APP one two", "2:<" + self + "><one\ntwo\n>"},
        {apps(), "./APP", "1:<" + self + ">"},
        {apps(), "./APP '' 'a b'", "2:<" + self + "><\na b\n>"},
        {other(), "../apps/APP x", "2:<" + self + "><x\n>"},
        {other(), "./LINK -x --y", "2:<" + self + "><-x\n--y\n>"},
    };
    for (const Case& c : cases) {
        // PATH holds no usable folder, so runvex can only be found beside the application, even
        // when the start is from another folder or through the link.
        const ProcessResult r = run_in(c.folder, c.command, "/nonexistent");
        EXPECT_EQ(r.exit_status, 0) << c.command << ": " << r.err;
        EXPECT_EQ(r.out, c.expected) << c.command;
    }
}

TEST_F(Launcher, LooksNextToItselfFirstThenAlongThePath) {
    assemble(kShowsItsCommandLine, apps() + "/APP");
    const std::string bin = root_ + "/bin";
    fs::create_directories(bin);
    put_script(bin + "/runvex", "#!/bin/sh\necho from the path\n");

    // Nothing named runvex is beside APP yet, so the search passes the missing folder and apps
    // before it reaches bin.
    ProcessResult r = run_in(other(), "APP", "/nonexistent:" + apps() + ":" + bin);
    EXPECT_EQ(r.out, "from the path\n") << r.err;

    put_script(apps() + "/runvex", "#!/bin/sh\necho from beside it\n");
    r = run_in(other(), "APP", "/nonexistent:" + apps() + ":" + bin);
    EXPECT_EQ(r.out, "from beside it\n") << r.err;

    // An empty entry of PATH is the current folder, as for execvp.
    put_script(other() + "/runvex", "#!/bin/sh\necho from the current folder\n");
    // apps is not on PATH here, so this answer can only come from the look beside the application,
    // which wins over the empty entry. Once that script is removed, the empty entry comes before
    // bin and the current folder answers.
    r = run_in(other(), "../apps/APP", "/nonexistent::" + bin);
    EXPECT_EQ(r.out, "from beside it\n") << r.err;
    fs::remove(apps() + "/runvex");
    r = run_in(other(), "../apps/APP", "/nonexistent::" + bin);
    EXPECT_EQ(r.out, "from the current folder\n") << r.err;
}

// An application file named runvex, beside itself and on PATH, is skipped
// when the launcher looks for the runtime: it would only start itself again.
TEST_F(Launcher, AnApplicationNamedRunvexNeverStartsItself) {
    assemble(kShowsItsCommandLine, apps() + "/runvex");
    const std::string bin = root_ + "/bin";
    fs::create_directories(bin);
    put_script(bin + "/runvex", kArgumentPrinter);
    // apps comes first on PATH, so the shell starts the application itself. Its search then meets
    // its own file twice, beside itself and in the first PATH entry, and must go on to the script
    // in bin.
    const ProcessResult r = run_in(other(), "runvex one", apps() + ":" + bin);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "2:<" + apps() + "/runvex><one\n>");
}

TEST_F(Launcher, BecomesTheRuntimeSoTheStatusIsTheProgramsOwn) {
    assemble(kShowsItsCommandLine, apps() + "/APP");
    assemble(".string c\n    let command(), s:c\n    op 9\n", apps() + "/FAILS");
    // The link puts the real runtime beside both applications, so the search ends there and PATH
    // is not needed.
    fs::create_symlink(VEX_RUNVEX, apps() + "/runvex");

    ProcessResult r = run_in(other(), "../apps/APP one two", "/nonexistent");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // The blank before the closing bracket comes from the line feed that follows the last
    // argument. Only the first line is compared.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "[one two ]");

    // Runtime error 999 ends the run with its low byte as the exit status.
    r = run_in(other(), "../apps/FAILS", "/nonexistent");
    // 999 is 3 * 256 + 231, so the status seen here is 231.
    EXPECT_EQ(r.exit_status, 999 & 0xFF) << r.err;
    EXPECT_NE(r.out.find("runtime error 999"), std::string::npos) << r.out;
}

TEST_F(Launcher, WithoutARuntimeSaysSoAndEndsWith127) {
    // The expected failure depends on no runtime being found, so the test is skipped where one of
    // these files can be executed.
    for (const char* installed : {VEX_INSTALLED_RUNVEX, "/usr/bin/runvex", "/usr/local/bin/runvex"}) {
        if (::access(installed, X_OK) == 0) GTEST_SKIP() << "a runtime is installed at " << installed;
    }
    assemble(kShowsItsCommandLine, apps() + "/APP");
    ProcessResult r = run_in(apps(), "./APP one", "/nonexistent");
    EXPECT_EQ(r.exit_status, 127);
    // A shell also gives 127 for a command it cannot find, so the exact message is what shows that
    // the launcher ran and gave up.
    EXPECT_EQ(r.err, "Runtime library RUNVEX.EXE not found\n");
    EXPECT_EQ(r.out, "");

    // An application named runvex, alone, finds only itself beside itself and on PATH.
    fs::rename(apps() + "/APP", apps() + "/runvex");
    r = run_in(other(), "runvex one", "/nonexistent:" + apps());
    EXPECT_EQ(r.exit_status, 127);
    EXPECT_EQ(r.err, "Runtime library RUNVEX.EXE not found\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(Launcher, RefusesArgumentsLongerThanTheCommandLine) {
    assemble(kShowsItsCommandLine, apps() + "/APP");
    put_script(apps() + "/runvex", kArgumentPrinter);
    // 129 characters with the line feeds fit; one more does not.
    const std::string fits = std::string(100, 'a') + " " + std::string(27, 'b');
    // The count is 100 + 1 + 27 + 1 = 129, with a line feed after each of the two arguments.
    ProcessResult r = run_in(apps(), "./APP " + fits, "/nonexistent");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "2:<" + apps() + "/APP><" + std::string(100, 'a') + "\n" + std::string(27, 'b') + "\n>");

    // One more b makes 130. The empty output shows that the script was not started, and the
    // message names the program as it was typed, not by its resolved path.
    r = run_in(apps(), "./APP " + fits + "b", "/nonexistent");
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "./APP: the arguments come to 130 characters; the program's command line holds at most 129\n");

    // An argument far beyond the limit must end the same way, with status 2 and no runtime
    // started.
    r = run_in(apps(), "./APP " + std::string(5000, 'z'), "/nonexistent");
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace vex::test
