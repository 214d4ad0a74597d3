// A port's host line that loses its far end and gets it back: the modem
// status follows, bytes sent while it is gone are dropped, and bytes flow
// again once it is back, for the port's own pty and for a device whose
// other end goes away (a serial adapter unplugged and plugged in again).
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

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

}  // namespace
}  // namespace vex::test
