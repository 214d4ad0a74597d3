// The headless front end: key scripts, and runvex as a filter with dumps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <chrono>
#include <string>
#include <vector>

#include "host/headless/key_script.h"
#include "support/test_support.h"

namespace vex::test {
namespace {

using host::ScriptAction;
using Kind = host::ScriptAction::Kind;

std::vector<ScriptAction> parse(const std::string& script) {
    std::vector<ScriptAction> out;
    std::string problem;
    EXPECT_TRUE(host::parse_key_script(script, out, problem)) << problem;
    return out;
}

std::vector<uint16_t> keys_of(const std::vector<ScriptAction>& actions) {
    std::vector<uint16_t> keys;
    for (const auto& a : actions) {
        if (a.kind == Kind::Key) keys.push_back(a.key);
    }
    return keys;
}

TEST(KeyScriptParser, CharactersNamedKeysAndBraces) {
    EXPECT_EQ(keys_of(parse("aZ{Enter}{{}{esc}{Shift+Tab}{Ctrl+C}{Alt+F4}{F12}\n\u00e9")),
              (std::vector<uint16_t>{0x1E61, 0x2C5A, 0x1C0D, 0x1A7B, 0x1B7D, 0x011B, 0x0F00, 0x2E03, 0x6B00, 0x8600,
                                     0x1C0D, 0x0082}));
}

TEST(KeyScriptParser, Actions) {
    const auto a = parse("{Wait 500}{WaitText Total: 5}{Mouse 120 40}{Click}{RightClick}");
    ASSERT_EQ(a.size(), 7u);
    EXPECT_EQ(a[0].kind, Kind::Wait);
    EXPECT_EQ(a[0].ms, 500u);
    EXPECT_EQ(a[1].kind, Kind::WaitText);
    EXPECT_EQ(a[1].text, "Total: 5");
    EXPECT_EQ(a[2].kind, Kind::Mouse);
    EXPECT_EQ(a[2].x, 120);
    EXPECT_EQ(a[2].y, 40);
    EXPECT_EQ(a[3].kind, Kind::Press);
    EXPECT_EQ(a[3].buttons, 1);
    EXPECT_EQ(a[4].kind, Kind::Release);
    EXPECT_EQ(a[5].buttons, 2);
}

TEST(KeyScriptParser, FaultsAreNamed) {
    const char* bad[] = {"{Enter", "{Nope}", "{Wait}", "{Wait x}", "{Mouse 1}", "{Hyper+A}", "{Click 2}",
                         "\xff", "{WaitText}", "{Snap}", "{Dump}"};
    for (const char* s : bad) {
        std::vector<ScriptAction> out;
        std::string problem;
        EXPECT_FALSE(host::parse_key_script(s, out, problem)) << s;
        EXPECT_FALSE(problem.empty()) << s;
    }
}

struct Files {
    std::string dir = make_temp_dir();
    std::string exe(const std::string& source) {
        write_file(dir + "/p.vas", source);
        const auto r = run_process(std::string(VEX_VEXASM) + " " + shell_quote(dir + "/p.vas") + " -o " +
                                   shell_quote(dir + "/P.EXE"));
        EXPECT_EQ(r.exit_status, 0) << r.err;
        return dir + "/P.EXE";
    }
};

const char* kEcho = R"(
.string s
top:
    print.semi #"> "
    input s:s
    color2 #15, #4
    print s:s
    color2 #7, #0
    jmp top
)";

TEST(HeadlessRun, StandardInputAsKeysAndScreenMirroredAsUtf8) {
    Files f;
    const std::string exe = f.exe(kEcho);
    const auto r = run_process(std::string(VEX_RUNVEX) + " --frontend=headless --dump-screen=" +
                                   shell_quote(f.dir + "/s.txt") + " --dump-screen-attrs=" +
                                   shell_quote(f.dir + "/a.txt") + " " + shell_quote(exe),
                               "one\r\ncaf\u00e9\n");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "> one\none\n> caf\u00e9\ncaf\u00e9\n> ");
    EXPECT_NE(r.err.find("no more input will come"), std::string::npos) << r.err;
    const std::string screen = read_file(f.dir + "/s.txt");
    EXPECT_EQ(screen.substr(0, screen.find("\n\n")), "> one\none\n> caf\u00e9\ncaf\u00e9\n>");
    size_t lines = 0;
    for (char c : screen) lines += c == '\n';
    EXPECT_EQ(lines, 25u);
    const std::string attrs = read_file(f.dir + "/a.txt");
    ASSERT_GE(attrs.size(), 161u * 2);
    EXPECT_EQ(attrs.substr(0, 4), "0707");
    EXPECT_EQ(attrs.substr(161, 6), "4F4F4F");  // row 1: "one" in white on red
    EXPECT_EQ(attrs.substr(161 + 6, 2), "07");
}

TEST(HeadlessRun, KeysFileAndErrorWaitProceeds) {
    Files f;
    const std::string exe = f.exe(R"(
.string s
    input s:s
    print s:s
    let {ti0 = idiv #1, #0} ti0, i:0
    end
)");
    write_file(f.dir + "/keys.txt", "from file\r\n");
    const auto r = run_process(std::string(VEX_RUNVEX) + " --frontend=headless --keys-file=" +
                               shell_quote(f.dir + "/keys.txt") + " " + shell_quote(exe));
    EXPECT_EQ(r.exit_status, 1005 & 0xFF) << r.err;
    EXPECT_NE(r.out.find("from file\nfrom file\n runtime error 1005 at "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n Waiting for input... "), std::string::npos) << r.out;
}

TEST(HeadlessRun, BadKeyScriptIsRefused) {
    Files f;
    const std::string exe = f.exe("    end\n");
    const auto r = run_process(std::string(VEX_RUNVEX) + " --keys='{Bogus}' " + shell_quote(exe));
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.err.find("Bogus"), std::string::npos) << r.err;
}

TEST(HeadlessRun, PrinterOptionAndDefault) {
    Files f;
    const std::string exe = f.exe("    lprint.on\n    print #\"paper\"\n    end\n");
    auto r = run_process("cd " + shell_quote(f.dir) + " && " + VEX_RUNVEX + " --printer=out.prn P.EXE");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    r = run_process("cd " + shell_quote(f.dir) + " && " + VEX_RUNVEX + " --printer=out.prn P.EXE");
    EXPECT_EQ(read_file(f.dir + "/out.prn"), "paper\r\npaper\r\n");  // appended
    r = run_process("cd " + shell_quote(f.dir) + " && " + VEX_RUNVEX + " P.EXE");
    EXPECT_EQ(read_file(f.dir + "/LPT1.TXT"), "paper\r\n");
    r = run_process("cd " + shell_quote(f.dir) + " && " + VEX_RUNVEX + " '--printer=|cat > piped.txt' P.EXE");
    EXPECT_EQ(read_file(f.dir + "/piped.txt"), "paper\r\n");
}

// A run loads the PNG library, the C library's mathematics and SDL only
// when it wants them: the dynamic loader's own account of what it loads
// (LD_DEBUG=libs) says which it did.
TEST(HeadlessRun, OptionalLibrariesAreLoadedOnlyByTheRunsThatUseThem) {
    Files f;
    const std::string exe = f.exe("    end\n");
    const std::string run = "LD_DEBUG=libs " + std::string(VEX_RUNVEX) + " --frontend=headless ";
    auto r = run_process(run + shell_quote(exe));
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.err.find("libc.so.6"), std::string::npos) << r.err;
    std::vector<const char*> optional = {"libpng16.so", "libz.so", "libSDL2"};
#ifndef __SANITIZE_ADDRESS__
    // A sanitized build links the C++ library and the sanitizers' own
    // libraries dynamically, and they need libm at start.
    optional.push_back("libm.so");
#endif
    for (const char* library : optional) {
        EXPECT_EQ(r.err.find(library), std::string::npos) << library << " loaded by an empty run:\n" << r.err;
    }
    r = run_process(run + "--dump-screen-png=" + shell_quote(f.dir + "/s.png") + " " + shell_quote(exe));
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.err.find("libpng16.so.16"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(f.dir + "/s.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

// On a terminal the keys come one by one without the terminal's echo, arrow
// and backspace sequences become PC keys, and erasing shows.
TEST(HeadlessRun, TerminalKeysThroughTmux) {
    if (run_process("command -v tmux").exit_status != 0) GTEST_SKIP() << "tmux is not installed";
    Files f;
    const std::string exe = f.exe(R"(
.string a
    print.semi #"name? "
    input s:a
    print.semi #"got "
    print s:a
    end
)");
    const std::string sock = "vex_console_" + std::to_string(::getpid());
    const std::string tmux = "tmux -L " + sock + " ";
    run_process(tmux + "new-session -d -x 100 -y 10 " +
                shell_quote(std::string(VEX_RUNVEX) + " --frontend=headless " + shell_quote(exe) +
                            "; echo run-ended; sleep 30"));
    // Waits for a text in the pane (up to 10 s: sanitizer builds start slowly).
    const auto wait_for = [&](const std::string& text) {
        run_process("for i in $(seq 100); do " + tmux + "capture-pane -p | grep -qF " + shell_quote(text) +
                    " && break; sleep 0.1; done");
    };
    wait_for("name?");
    run_process(tmux + "send-keys abcd BSpace Left Left Delete Right Right X Enter");
    wait_for("got");
    // The terminal goes only once runvex has gone: a sanitized runvex still in
    // its exit's leak check, stopped by the check and then continued by the
    // hang-up's SIGCONT, would wait for ever.
    wait_for("run-ended");
    const auto pane = run_process(tmux + "capture-pane -p");
    run_process(tmux + "kill-server");
    // abcd, backspace: abc; two lefts to b; delete: ac; right over c, right at the end types a blank; X.
    EXPECT_NE(pane.out.find("name? ac X\ngot ac X\n"), std::string::npos) << pane.out;
}

// 200000 printed lines scroll the screen 200000 times.
TEST(HeadlessRun, PrintingManyLinesIsFast) {
    Files f;
    const std::string exe = f.exe(R"(
.int k j
    for #1, #200, #1, i:k, done
    for #1, #1000, #1, i:j, inner
    print i:k
    next
inner:
    next
done:
    end
)");
    const auto start = std::chrono::steady_clock::now();
    const auto r = run_process(std::string(VEX_RUNVEX) + " --mirror=off --dump-screen=" + shell_quote(f.dir + "/s.txt") +
                               " --max-statements=100000000 " + shell_quote(exe));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(read_file(f.dir + "/s.txt").substr(0, 5), " 200\n");
    EXPECT_LT(ms, 20000);
}

// Keys from a pipe whose writer goes away with the signal (as when the
// signal goes to the whole pipeline): the input's end that follows must not
// pass for a normal end.
TEST(HeadlessRun, SignalDuringAKeyWaitOnAPipeEndsWithItsStatus) {
    Files f;
    const std::string exe = f.exe(R"(
.string s
    open #"OUT.TXT", #1, #0, 3, 0, 0x40
    channel #1
    fprint #"line one"
    print #"before"
    input s:s
    print #"after"
    end
)");
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        std::remove((f.dir + "/OUT.TXT").c_str());
        std::remove((f.dir + "/out").c_str());
        int keys[2];
        ASSERT_EQ(pipe(keys), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(keys[0], 0);
            close(keys[1]);
            const int out = open((f.dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            if (chdir(f.dir.c_str()) != 0) _exit(99);
            execl(VEX_RUNVEX, VEX_RUNVEX, "--frontend=headless", exe.c_str(), static_cast<char*>(nullptr));
            _exit(98);
        }
        close(keys[0]);
        // Until the program waits in its input statement.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (read_file(f.dir + "/out").find("before") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            usleep(5000);
        }
        usleep(50000);
        // The signal to a whole pipeline reaches runvex no later than its
        // writer's end does: sent after the close, a loaded host could let
        // runvex see a plain end of input first.
        kill(pid, sig);
        close(keys[1]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << sig;
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig) << sig;
        EXPECT_EQ(read_file(f.dir + "/OUT.TXT"), "line one\r\n\x1a") << sig;  // closed as at any end
    }
}

}  // namespace
}  // namespace vex::test
