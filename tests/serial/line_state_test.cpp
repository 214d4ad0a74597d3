// A port's host line that loses its far end and gets it back: the modem
// status follows, bytes sent while it is gone are dropped, and bytes flow
// again once it is back, for the port's own pty and for a device whose
// other end goes away (a serial adapter unplugged and plugged in again).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "platform/serial/fd_line.h"
#include "platform/serial/host_lines.h"
#include "platform/serial/serial_ports.h"
#include "serial/serial_peer.h"
#include "support/test_support.h"

namespace vex::test {
namespace {

using namespace std::chrono_literals;
using platform::SerialPorts;

constexpr uint16_t kData = 0x3F8, kModemStatus = 0x3FE;

void send(SerialPorts& ports, const std::string& bytes) {
    for (char c : bytes) ports.out(kData, static_cast<uint8_t>(c));
    ports.service();
}

// Waits, looking at the host as the runtime's polling does, until COM1's
// modem lines are `lines`.
bool lines_become(SerialPorts& ports, uint8_t lines) {
    return wait_until([&] {
        ports.service();
        return (ports.in(kModemStatus) & 0xF0) == lines;
    }, 5000ms);
}

TEST(SerialLineState, OwnPtyPeerLeavesAndComesBack) {
    const std::string dir = make_temp_dir();
    SerialPorts ports;
    std::string problem;
    testing::internal::CaptureStderr();
    auto line = platform::open_pty_line(dir + "/com1", "COM1", nullptr, problem);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(line) << problem;
    ports.attach(0, std::move(line));
    EXPECT_TRUE(lines_become(ports, 0x00));  // nobody holds the pty yet

    Stream peer = open_tty(dir + "/com1");
    ASSERT_TRUE(peer.ok());
    EXPECT_TRUE(lines_become(ports, 0xB0));
    send(ports, "one");
    EXPECT_EQ(peer.read_n(3), "one");

    peer.close();
    EXPECT_TRUE(lines_become(ports, 0x00));
    send(ports, "lost");  // nobody there: dropped, and no SIGPIPE

    peer = open_tty(dir + "/com1");
    ASSERT_TRUE(peer.ok());
    EXPECT_TRUE(lines_become(ports, 0xB0));
    send(ports, "two");
    EXPECT_EQ(peer.read_n(7, 500ms), "two");
    ASSERT_TRUE(peer.write_all("back"));
    uint8_t got[8] = {};
    EXPECT_EQ(ports.device_read(0, got, sizeof got), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 4), "back");
}

TEST(SerialLineState, PtyLinkGoesAtTheEndOnlyWhileItIsStillOurs) {
    const std::string dir = make_temp_dir();
    std::string problem;
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "a file put at the link's path" : "the link as made");
        const std::string link = dir + "/com1";
        testing::internal::CaptureStderr();
        auto line = platform::open_pty_line(link, "COM1", nullptr, problem);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(line) << problem;
        char target[256] = {};
        ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
        EXPECT_EQ(std::string(target).rfind("/dev/pts/", 0), 0u) << target;
        if (replaced) {
            ::unlink(link.c_str());
            write_file(link, "the user's");
        }
        line.reset();
        EXPECT_EQ(read_file(link), replaced ? "the user's" : "");
        struct stat st {};
        EXPECT_EQ(::lstat(link.c_str(), &st) == 0, replaced);  // a link left behind would dangle
        ::unlink(link.c_str());
    }
}

TEST(SerialLineState, DeviceUnpluggedAndPluggedInAgain) {
    const std::string dir = make_temp_dir();
    auto pair = std::make_unique<PtyPair>(dir);
    ASSERT_TRUE(pair->ready) << "socat did not make the pty pair";
    SerialPorts ports;
    std::string problem;
    ports.attach(0, platform::open_device_line(dir + "/a", "COM1", nullptr, problem));
    ASSERT_TRUE(problem.empty()) << problem;
    Stream peer = open_tty(dir + "/b");
    ASSERT_TRUE(peer.ok());
    EXPECT_TRUE(lines_become(ports, 0xB0));
    send(ports, "one");
    EXPECT_EQ(peer.read_n(3), "one");

    peer.close();
    pair.reset();  // the device is gone
    EXPECT_TRUE(lines_become(ports, 0x00));
    send(ports, "lost");

    ::unlink((dir + "/a").c_str());  // links the killed socat left behind
    ::unlink((dir + "/b").c_str());
    pair = std::make_unique<PtyPair>(dir);
    ASSERT_TRUE(pair->ready);
    peer = open_tty(dir + "/b");
    ASSERT_TRUE(peer.ok());
    EXPECT_TRUE(lines_become(ports, 0xB0));  // opened again by itself
    send(ports, "two");
    EXPECT_EQ(peer.read_n(7, 500ms), "two");
}

TEST(SerialLineState, WritesToAClosedConnectionRaiseNoSigpipe) {
    int port = 0;
    const int listener = listen_local(0, port);
    ASSERT_GE(listener, 0);
    SerialPorts ports;
    std::string problem;
    testing::internal::CaptureStderr();
    ports.attach(0, platform::open_tcp_line("127.0.0.1", std::to_string(port), "COM1", nullptr, problem));
    Stream server = accept_within(listener, 2000ms);
    ::close(listener);
    ASSERT_TRUE(server.ok());
    EXPECT_TRUE(lines_become(ports, 0xB0));
    server.close();
    // Straight to the transmitter, with no look at the host between: the
    // first write draws the peer's reset, the second fails with EPIPE,
    // which with a plain write would be a SIGPIPE ending this process.
    for (const char* text : {"a\n", "b\n", "c\n"}) {
        for (const char* c = text; *c; ++c) ports.out(kData, static_cast<uint8_t>(*c));
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(lines_become(ports, 0x00));
    testing::internal::GetCapturedStderr();
}

TEST(SerialLineState, FarEndThatTakesNothingCostsOnlyTheStallTime) {
    int port = 0;
    const int listener = listen_local(0, port);
    ASSERT_GE(listener, 0);
    const int small = 4096;
    setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    SerialPorts ports;
    std::string problem;
    testing::internal::CaptureStderr();
    ports.attach(0, platform::open_tcp_line("127.0.0.1", std::to_string(port), "COM1", nullptr, problem));
    Stream server = accept_within(listener, 2000ms);
    ::close(listener);
    ASSERT_TRUE(server.ok());

    // Far more than the socket buffers and the line's queue hold, to a
    // server that reads nothing.
    const auto start = std::chrono::steady_clock::now();
    // (The host buffers some 3 MB before it pushes back.)
    send(ports, std::string(4 << 20, 'x'));
    const auto spent = std::chrono::steady_clock::now() - start;
    const std::string err = testing::internal::GetCapturedStderr();
    // One stall, not one per queue's worth of the megabyte left after it
    // (some 16 stalls, well over a minute). The rest is the cost of handing
    // over 4 MB a byte at a time, which a busy machine under the sanitizers
    // may stretch to several seconds: the bound leaves room for that and
    // still tells one stall from many.
    EXPECT_LT(spent, std::chrono::milliseconds(3 * platform::FdLine::kStallMs + 15000)) << err;
    const size_t note = err.find("takes no data");
    ASSERT_NE(note, std::string::npos) << err;
    EXPECT_EQ(err.find("takes no data", note + 1), std::string::npos) << err;

    // Once the server reads again, what is sent after reaches it.
    std::string got;
    std::thread reader([&] {
        for (;;) {
            const std::string part = server.read_n(1 << 16, 300ms);
            if (part.empty()) break;
            got += part;
        }
    });
    std::this_thread::sleep_for(100ms);
    send(ports, "THE END");
    ports.drain(2000);
    reader.join();
    ASSERT_GE(got.size(), 7u);
    EXPECT_EQ(got.substr(got.size() - 7), "THE END");
}

}  // namespace
}  // namespace vex::test
