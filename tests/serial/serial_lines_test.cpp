// Serial channels end to end: runvex on its own, its COM1 attached to a
// socat pty pair, its own pty, a TCP server or a TCP client of its own,
// and the test at the far end.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

#include "serial/serial_peer.h"
#include "support/test_support.h"

namespace vex::test {
namespace {

using namespace std::chrono_literals;

// Every byte value but the two the echo program answers itself.
std::string payload(size_t n) {
    std::string bytes;
    for (size_t i = 0; bytes.size() < n; ++i) {
        const char c = static_cast<char>(i * 7 % 256);
        if (c != '~' && c != '?') bytes += c;
    }
    return bytes;
}

std::vector<std::string> echo_command(const std::string& com1, const std::string& program, const std::string& options) {
    return {VEX_RUNVEX, "--frontend=headless", "--com1=" + com1, program, options};
}

// The far end ends the echo program and sees its last line.
void finish(Stream& peer, Spawned& run) {
    ASSERT_TRUE(peer.write_all("~"));
    EXPECT_EQ(peer.read_n(4), "BYE\n");
    EXPECT_EQ(run.wait(5000ms), 0) << run.err();
}

TEST(SerialDevice, BytesBothWaysAtEachRateWithTheLineSetToIt) {
    const std::string dir = make_temp_dir();
    PtyPair pair(dir);
    ASSERT_TRUE(pair.ready) << "socat did not make the pty pair";
    const std::string program = assemble_serial_program("echo.vas", dir);
    ASSERT_FALSE(program.empty());
    const struct { const char* options; speed_t speed; bool two_stop_bits; } cases[] = {
        {"300,N,8,1", B300, false},
        {"1200,E,7,2", B1200, true},
        {"2400", B2400, false},  // the defaults: even parity, 7 data bits, one stop bit
        {"4800,O,8,1", B4800, false},
        {"9600,N,8,1", B9600, false},
        {"19200,N,8,1.5", B19200, true},
        {"7000,N,8,1", B4800, false},  // divisor 16: 7200 bits per second, the nearest rate below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        Stream peer = open_tty(pair.b);  // before the program writes: socat drops bytes for a closed end
        ASSERT_TRUE(peer.ok());
        Spawned run(echo_command(pair.a, program, c.options), dir);
        ASSERT_EQ(peer.read_n(6), "READY\n") << run.err();
        // The program's end of the line carries its settings (a pty keeps
        // the rate and the stop bits; the kernel holds its data bits at 8
        // with no parity whatever is asked).
        Stream line = open_tty(pair.a);
        termios t {};
        ASSERT_EQ(tcgetattr(line.fd(), &t), 0);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop_bits);
        line.close();

        const std::string bytes = payload(3000);
        ASSERT_TRUE(peer.write_all(bytes));
        EXPECT_EQ(peer.read_n(bytes.size()), bytes);
        finish(peer, run);
    }
}

TEST(SerialDevice, ReconfigureSetsTheLineWhileTheChannelStaysOpen) {
    const std::string dir = make_temp_dir();
    PtyPair pair(dir);
    ASSERT_TRUE(pair.ready) << "socat did not make the pty pair";
    const std::string program = assemble_serial_program("reconfigure.vas", dir);
    ASSERT_FALSE(program.empty());
    Stream peer = open_tty(pair.b);
    ASSERT_TRUE(peer.ok());
    Spawned run({VEX_RUNVEX, "--frontend=headless", "--com1=" + pair.a, program}, dir);
    EXPECT_EQ(peer.read_n(2), "AB") << run.err();
    Stream line = open_tty(pair.a);
    termios t{};
    ASSERT_EQ(tcgetattr(line.fd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    line.close();
    ASSERT_TRUE(peer.write_all("x"));
    EXPECT_EQ(run.wait(5000ms), 0) << run.err();
}

TEST(SerialPty, BurstFarLargerThanTheBufferArrivesWhole) {
    const std::string dir = make_temp_dir();
    const std::string program = assemble_serial_program("echo.vas", dir);
    ASSERT_FALSE(program.empty());
    Spawned run(echo_command("pty:" + dir + "/com1", program, "1200,O,8,2"), dir);
    ASSERT_TRUE(run.wait_for_err("linked as", 5000ms)) << run.err();
    EXPECT_NE(run.err().find("runvex: COM1 is /dev/pts/"), std::string::npos) << run.err();
    Stream peer = open_tty(dir + "/com1");
    ASSERT_TRUE(peer.ok());
    // The greeting reaches the peer whole, in part or not at all, as the
    // peer held the pty in time (bytes sent while nobody does are dropped);
    // the status answer always comes after it.
    ASSERT_TRUE(peer.write_all("?"));
    const std::string status = " 176 \n";  // CTS, DSR and carrier: someone is there
    std::string answer;
    while (answer.size() < status.size() + 6 && answer.find(status) == std::string::npos) {
        const std::string more = peer.read_n(1);
        if (more.empty()) break;
        answer += more;
    }
    ASSERT_GE(answer.size(), status.size()) << answer;
    EXPECT_EQ(answer.substr(answer.size() - status.size()), status);
    const std::string greeting = answer.substr(0, answer.size() - status.size());
    EXPECT_EQ(std::string("READY\n").substr(6 - greeting.size()), greeting);

    termios t {};
    ASSERT_EQ(tcgetattr(peer.fd(), &t), 0);
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B1200));
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);

    // 20000 bytes at once through a 64-byte receive buffer that the program
    // empties a byte at a time: the rest waits on the host side.
    const std::string bytes = payload(20000);
    std::thread writer([&] { peer.write_all(bytes); });
    const std::string back = peer.read_n(bytes.size(), 20000ms);
    writer.join();
    EXPECT_EQ(back.size(), bytes.size());
    EXPECT_TRUE(back == bytes);
    finish(peer, run);
}

TEST(SerialListen, NextClientIsServedAfterOneLeaves) {
    const std::string dir = make_temp_dir();
    const std::string program = assemble_serial_program("echo.vas", dir);
    ASSERT_FALSE(program.empty());
    Spawned run(echo_command("listen:0", program, "9600,N,8,1"), dir);
    ASSERT_TRUE(run.wait_for_err("listens on 127.0.0.1:", 5000ms)) << run.err();
    const std::string err = run.err();
    const int port = std::stoi(err.substr(err.find("127.0.0.1:") + 10));

    for (const std::string& text : {std::string("first client"), std::string("second client")}) {
        Stream client = connect_local(port);
        ASSERT_TRUE(client.ok());
        ASSERT_TRUE(client.write_all(text));
        // The program's greeting reaches a client that came before it was sent.
        std::string back = client.read_n(text.size());
        if (back.rfind("READY\n", 0) == 0) back = back.substr(6) + client.read_n(6);
        EXPECT_EQ(back, text);
    }  // each client leaves; the program goes on
    Stream last = connect_local(port);
    ASSERT_TRUE(last.ok());
    ASSERT_TRUE(last.write_all("ok"));
    EXPECT_EQ(last.read_n(2), "ok");
    finish(last, run);
}

TEST(SerialTcp, ServerThatRefusesGoesAwayAndComesBack) {
    const std::string dir = make_temp_dir();
    const std::string program = assemble_serial_program("echo.vas", dir);
    ASSERT_FALSE(program.empty());
    int port = 0;
    int listener = listen_local(0, port);
    ASSERT_GE(listener, 0);
    ::close(listener);  // nobody there: the first connection is refused

    Spawned run(echo_command("tcp:127.0.0.1:" + std::to_string(port), program, ""), dir);
    ASSERT_TRUE(run.wait_for_err("no connection", 5000ms)) << run.err();
    int bound = 0;
    listener = listen_local(port, bound);
    ASSERT_GE(listener, 0);
    {
        Stream server = accept_within(listener, 5000ms);
        ASSERT_TRUE(server.ok()) << run.err();
        ASSERT_TRUE(server.write_all("abc"));
        EXPECT_EQ(server.read_n(3), "abc");
    }  // the server drops the connection and stops listening
    ::close(listener);
    std::this_thread::sleep_for(300ms);
    listener = listen_local(port, bound);
    ASSERT_GE(listener, 0);
    Stream server = accept_within(listener, 5000ms);
    ::close(listener);
    ASSERT_TRUE(server.ok()) << run.err();
    ASSERT_TRUE(server.write_all("def"));
    EXPECT_EQ(server.read_n(3), "def");
    finish(server, run);
    EXPECT_NE(run.err().find("is gone"), std::string::npos) << run.err();
}

TEST(SerialTcp, BytesWithoutALineEndGoOutWhileTheProgramRunsOn) {
    const std::string dir = make_temp_dir();
    const std::string program = assemble_serial_program("send_wait.vas", dir);
    ASSERT_FALSE(program.empty());
    int port = 0;
    const int listener = listen_local(0, port);
    ASSERT_GE(listener, 0);
    Spawned run({VEX_RUNVEX, "--frontend=headless", "--com1=tcp:127.0.0.1:" + std::to_string(port), program}, dir);
    Stream server = accept_within(listener, 5000ms);
    ::close(listener);
    ASSERT_TRUE(server.ok()) << run.err();
    // The program never ends by itself and never looks at the port again:
    // the bytes have to leave on their own, not at the end of the run.
    EXPECT_EQ(server.read_n(2, 5000ms), "AB") << run.err();
    EXPECT_EQ(run.wait(0ms), -1);
}

TEST(SerialOptions, MalformedOrUnusableSpecsStopBeforeTheRun) {
    const std::string dir = make_temp_dir();
    const std::string program = assemble_serial_program("echo.vas", dir);
    ASSERT_FALSE(program.empty());
    const struct { std::string option; const char* message; } cases[] = {
        {"--com1=", "--com1=: wants"},
        {"--com2=tcp:nohostport", "tcp: wants HOST:PORT"},
        {"--com1=listen:", "listen: wants"},
        {"--com1=" + dir + "/missing", "No such file"},
        {"--com1=/dev/null", "not a serial device"},
        {"--com2=pty:" + program, "no symbolic link"},  // a file at the link's path is never removed
    };
    for (const auto& c : cases) {
        const ProcessResult r = run_process(std::string(VEX_RUNVEX) + " --frontend=headless " + shell_quote(c.option) +
                                            " " + shell_quote(program));
        EXPECT_EQ(r.exit_status, 2) << c.option;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.option << ": " << r.err;
    }
    EXPECT_FALSE(read_file(program).empty());
}

}  // namespace
}  // namespace vex::test
