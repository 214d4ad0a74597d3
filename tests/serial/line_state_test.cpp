// A port's host line that loses its far end and gets it back: the modem
// status follows, bytes sent while it is gone are dropped, and bytes flow
// again once it is back, for the port's own pty and for a device whose
// other end goes away (a serial adapter unplugged and plugged in again).
#include <gtest/gtest.h>
#include <sys/socket.h>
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
    send(ports, std::string(8 << 20, 'x'));
    const auto spent = std::chrono::steady_clock::now() - start;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(spent, std::chrono::milliseconds(platform::FdLine::kStallMs + 3000)) << err;
    EXPECT_NE(err.find("takes no data"), std::string::npos) << err;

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
    EXPECT_EQ(got.substr(got.size() - 7), "THE END");
}

}  // namespace
}  // namespace vex::test
