// Serial channels inside one process: the UART as the open and reconfigure
// statements program it, the port owners, the errors, and the status and
// input functions over real host lines.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

#include "platform/serial/fd_line.h"
#include "platform/serial/host_lines.h"
#include "runtime/files/channels.h"
#include "runtime/files/serial_channel.h"
#include "serial/serial_peer.h"
#include "serial/serial_run.h"

namespace vex::test {
namespace {

using namespace std::chrono_literals;
using platform::SerialPorts;

// open.vas variables: reals 1 status, 2 waiting; string 5 got.
constexpr uint16_t kStatus = 1, kWaiting = 2, kGot = 5;

TEST(SerialOpen, OptionListsProgramTheUart) {
    const struct { const char* name; int port; uint16_t divisor; uint8_t line_control; uint8_t modem_control; } cases[] = {
        {"COM1:9600,N,8,1", 0, 12, 0x03, 0x0B},
        {"COM2:", 1, 48, 0x1A, 0x0B},  // 2400, even, 7 data bits, one stop bit, DTR and RTS
        {"com1 :1200,O,8,2,D0,R1", 0, 96, 0x0F, 0x0A},
        {"  COM2:300,S,5,1.5,D1,R", 1, 384, 0x3C, 0x09},
        {"COM1:4800, E , 6 ,, XY", 0, 24, 0x19, 0x0A},  // blanks dropped; an empty field keeps the default
        {"COM1:19200,M,8,1", 0, 6, 0x2B, 0x0B},         // any other parity letter is mark
        {"COM1:7000,N,x,0", 0, 16, 0x07, 0x0B},          // no exact divisor: 16; stop field 0 is two
        {"COM1:70000,n,8,1,D1,R1,ignored", 0, 16, 0x2B, 0x0B},  // lower-case n is no N
        {"COM1:,,,,,,", 0, 48, 0x1A, 0x0B},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Machine machine;
        Runtime rt(machine);
        files::open_serial_channel(rt, rt.files.channels[3], c.name, 7, 64);
        const platform::Uart& uart = machine.serial.uart(c.port);
        EXPECT_EQ(uart.divisor(), c.divisor);
        EXPECT_EQ(uart.line_control(), c.line_control);
        EXPECT_EQ(uart.modem_control(), c.modem_control);
        EXPECT_EQ(uart.interrupt_enable(), platform::kIerReceived);
        EXPECT_EQ(rt.files.ports.owner[c.port], 3);
        EXPECT_EQ(machine.serial.in(SerialPorts::kPicMask) & SerialPorts::irq_bit(c.port), 0);
        EXPECT_NE(machine.serial.get_vector(SerialPorts::vector(c.port)).run, nullptr);
        EXPECT_EQ(rt.files.channels[3].mode, files::kModeSerial);
        EXPECT_EQ(rt.files.channels[3].record.size(), 64u);
        EXPECT_TRUE(close_all_channels(rt));
        EXPECT_EQ(rt.files.ports.owner[c.port], files::kPortFree);
        EXPECT_EQ(machine.serial.get_vector(SerialPorts::vector(c.port)).run, nullptr);
        EXPECT_EQ(uart.modem_control(), 0);
    }
}

// Nothing attached, but what the port hands its line is kept: the
// settings it sets and, in order, the bytes and the changes of settings.
class RecordingLine final : public platform::SerialLine {
public:
    void service() override {}
    size_t receive(uint8_t*, size_t) override { return 0; }
    void send(uint8_t byte) override { events += static_cast<char>(byte); }
    void drain(int) override {}
    void apply(const platform::LineSettings& s) override {
        settings = s;
        events += '|';
    }
    uint8_t modem_lines() override { return 0; }
    bool up() const override { return false; }
    platform::LineSettings settings;
    std::string events;
};

// What a real serial device is set to: a pty cannot show it, as it keeps
// 8 data bits and no parity whatever it is asked.
TEST(SerialOpen, OptionListsReachTheHostLineAsTermios) {
    const struct {
        const char* name;
        speed_t speed;
        tcflag_t size, parity;  // parity: PARENB, PARODD, CMSPAR as set
        bool two_stop, dtr, rts;
    } cases[] = {
        {"COM1:9600,N,8,1", B9600, CS8, 0, false, true, true},
        {"COM1:", B2400, CS7, PARENB, false, true, true},
        {"COM1:1200,O,6,2,D0,R1", B1200, CS6, PARENB | PARODD, true, false, true},
        {"COM1:300,M,5,1,D1,R0", B300, CS5, PARENB | PARODD | CMSPAR, false, true, false},
        {"COM1:19200,S,8,1.5", B19200, CS8, PARENB | CMSPAR, true, true, true},
        {"COM1:57600,N,8,1", B57600, CS8, 0, false, true, true},
        {"COM1:115200,N,8,1", B4800, CS8, 0, false, true, true},  // 65536 and up: divisor 16 as well
        {"COM1:14400,N,8,1", B9600, CS8, 0, false, true, true},   // 115200 / 8: the standard rate below
        {"COM1:110,N,8,1", B4800, CS8, 0, false, true, true},     // no divisor of its own: 16, 7200
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Machine machine;
        auto line = std::make_unique<RecordingLine>();
        RecordingLine* recorded = line.get();
        machine.serial.attach(0, std::move(line));
        recorded->events.clear();
        Runtime rt(machine);
        files::open_serial_channel(rt, rt.files.channels[0], c.name, 1, 16);
        machine.serial.service();
        // One change, to where the set-up ends: no divisor half written, no
        // line control passed through on the way.
        EXPECT_EQ(recorded->events, "|");
        const platform::LineSettings& s = recorded->settings;
        EXPECT_EQ(s.dtr, c.dtr);
        EXPECT_EQ(s.rts, c.rts);
        termios t{};
        platform::line_termios(t, s);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parity);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop);
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);  // the program drives RTS itself
        EXPECT_NE(t.c_cflag & CLOCAL, 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);  // every byte as it is
        EXPECT_TRUE(close_all_channels(rt));
        EXPECT_FALSE(recorded->settings.dtr);  // the close drops the modem lines
        EXPECT_FALSE(recorded->settings.rts);
    }
}

TEST(SerialOpen, AReconfigureSetsTheLineOnceAfterTheBytesBeforeIt) {
    platform::Machine machine;
    auto line = std::make_unique<RecordingLine>();
    RecordingLine* recorded = line.get();
    machine.serial.attach(0, std::move(line));
    recorded->events.clear();
    Runtime rt(machine);
    files::Channel& c = rt.files.channels[0];
    files::open_serial_channel(rt, c, "COM1:1200,N,8,1", 1, 16);
    files::serial_write(rt, c, reinterpret_cast<const uint8_t*>("ab"), 2);
    files::apply_serial_options("9600,E,7", c.serial);
    ASSERT_EQ(files::serial_setup(rt, c, true), 0);
    files::serial_write(rt, c, reinterpret_cast<const uint8_t*>("c"), 1);
    EXPECT_EQ(recorded->events, "|ab|c");
    EXPECT_EQ(recorded->settings.rate, 9600u);
    EXPECT_EQ(recorded->settings.parity, platform::Parity::kEven);
    EXPECT_EQ(recorded->settings.data_bits, 7);
    EXPECT_TRUE(close_all_channels(rt));
    EXPECT_EQ(recorded->events, "|ab|c|");  // and the close's drop of DTR and RTS after them
}

TEST(SerialOpen, ReconfigureChangesOnlyWhatTheListNames) {
    SerialRun r;
    r.run("open.vas", "COM1:1200,O,8,2,D0,R1||4800");
    ASSERT_EQ(r.result.exit_status, 0) << r.err;
    EXPECT_EQ(r.machine.serial.uart(0).divisor(), 24);
    EXPECT_EQ(r.machine.serial.uart(0).line_control(), 0x0F);
    EXPECT_EQ(r.rt->files.ports.owner[0], files::kPortFree);  // the end of the run gave it back
}

TEST(SerialOpen, PortThatIsMissingOrTakenEndsTheRun) {
    for (const char* names : {"COM3:||", "COM0:||", "COM1:|COM1:9600|", "COM2:|com2 :|"}) {
        SCOPED_TRACE(names);
        SerialRun r;
        r.run("open.vas", names);
        EXPECT_EQ(r.result.exit_status, 1);
        EXPECT_EQ(r.result.error_code, 1);
        EXPECT_NE(r.err.find("belongs to another channel"), std::string::npos) << r.err;
    }
    SerialRun both;
    both.run("open.vas", "COM1:|COM2:|");
    EXPECT_EQ(both.result.exit_status, 0) << both.err;
}

TEST(SerialOpen, BufferLengthOutsideWhatFitsIsNoMemory) {
    SerialRun r;
    platform::Machine& m = r.machine;
    Runtime rt(m);
    // The open statement reads the length sign-extended; a negative one asks for more than there is.
    EXPECT_THROW(files::open_serial_channel(rt, rt.files.channels[0], "COM1:", 1, -1), ProgramEnd);
    EXPECT_EQ(rt.files.ports.owner[0], files::kPortFree);
}

TEST(SerialFunctions, ErrorsAndChannelsThatAreNotSerial) {
    SerialRun r;
    r.run("errors.vas");
    // The trap catches the codes from 1000 up, never the missing port's 1.
    EXPECT_EQ(r.result.exit_status, 1) << r.err;
    EXPECT_EQ(r.result.error_code, 1);
    EXPECT_EQ(r.integer(2), 0);
    EXPECT_EQ(r.real(1), 1012);  // reconfigure
    EXPECT_EQ(r.integer(1), 1);  // and the statement after it ran
    EXPECT_EQ(r.real(2), 1012);  // status
    EXPECT_EQ(r.real(3), 1012);  // input
    EXPECT_EQ(r.real(4), 0);     // input of 0 bytes
    EXPECT_EQ(r.real(5), 0);     // status of a file channel
    EXPECT_EQ(r.real(7), 0);     // the print statement on a serial channel,
    EXPECT_EQ(r.real(6), 1011);  // but not the write statement
    EXPECT_EQ(r.string(1), "");
    EXPECT_EQ(r.string(2), "");
    EXPECT_EQ(r.string(3), "");
}

TEST(SerialFunctions, BytesWaitingAndInputTakeWhatArrived) {
    const struct { std::string sent; float waiting; const char* got; } cases[] = {
        {"", 0, ""},
        {"abc", 3, "abc"},                            // 5 asked for, 3 there
        {"0123456789ABCDEFGHIJ", 15, "01234"},        // a 16-byte buffer holds 15; the rest waits on the pty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        SerialRun r;
        PtyPeer pty(r.machine);
        ASSERT_TRUE(pty.peer.write_all(c.sent));
        ASSERT_TRUE(host_holds(pty.master, static_cast<int>(c.sent.size())));
        r.run("open.vas", "COM1:9600,N,8,1||");
        ASSERT_EQ(r.result.exit_status, 0) << r.err;
        EXPECT_EQ(r.real(kWaiting), c.waiting);
        EXPECT_EQ(r.string(kGot), c.got);
        EXPECT_EQ(r.real(kStatus), 176);  // CTS, DSR and carrier: the peer holds the pty
        EXPECT_EQ(pty.peer.read_n(3, 2000ms), "hi\n");
    }
}

TEST(SerialFunctions, StatusShowsTheLineDownWhenThePeerHasGone) {
    int port = 0;
    const int listener = listen_local(0, port);
    ASSERT_GE(listener, 0);
    SerialRun r;
    std::string problem;
    testing::internal::CaptureStderr();
    auto line = platform::open_tcp_line("127.0.0.1", std::to_string(port), "COM1", nullptr, problem);
    const int client = host_descriptor(line.get());
    r.machine.serial.attach(0, std::move(line));
    Stream server = accept_within(listener, 2000ms);
    ASSERT_TRUE(server.ok());
    testing::internal::GetCapturedStderr();

    r.run("open.vas", "COM1:||");
    ASSERT_EQ(r.result.exit_status, 0) << r.err;
    EXPECT_EQ(r.real(kStatus), 176);
    EXPECT_EQ(server.read_n(3, 2000ms), "hi\n");

    server.close();
    ::close(listener);
    ASSERT_TRUE(host_sees_hang_up(client));
    r.run("open.vas", "COM1:||");  // sends to nobody: dropped, and no SIGPIPE
    ASSERT_EQ(r.result.exit_status, 0) << r.err;
    EXPECT_EQ(r.real(kStatus), 0);
    EXPECT_NE(r.err.find("is gone"), std::string::npos) << r.err;
}

TEST(SerialFunctions, NothingAttachedGivesStatusZero) {
    SerialRun r;
    r.run("open.vas", "COM2:||");
    ASSERT_EQ(r.result.exit_status, 0) << r.err;
    EXPECT_EQ(r.real(kStatus), 0);
    EXPECT_EQ(r.real(kWaiting), 0);
}

}  // namespace
}  // namespace vex::test
