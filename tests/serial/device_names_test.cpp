// DOS device names opened as files: they reach the console, the printer,
// nothing or a serial port, in any folder, with or without a colon or an
// extension, and no host file of that name is made or touched.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "serial/serial_run.h"

namespace vex::test {
namespace {

using namespace std::chrono_literals;

// devices.vas variables: reals 1 line error, 2 make-directory error, 3 delete
// error, 4 end-of-file after the line; string 4 the line read.
constexpr uint16_t kLineError = 1, kMkdirError = 2, kKillError = 3, kAtEnd = 4, kLine = 4;

std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        }
        closedir(d);
    }
    return names;
}

struct DeviceRun : SerialRun {
    platform::MemoryStdio* console = nullptr;
    std::string printer_file = make_temp_dir() + "/printer.out";
    PtyPeer com1{machine, 0};
    PtyPeer com2{machine, 1};

    explicit DeviceRun(const std::string& keys = {}) {
        auto recorder = std::make_unique<platform::MemoryStdio>(keys);
        console = recorder.get();
        machine.stdio = std::move(recorder);
        machine.printer.set_target(printer_file);
        put("PRN.TXT", "a host file that only looks like a device");
    }
    void put(const std::string& name, const std::string& bytes) const { write_file(c_drive + "/" + name, bytes); }
};

TEST(DeviceNames, OutputReachesTheDeviceAndNoHostFile) {
    enum Where { kNowhere, kPrinter, kConsole, kCom1, kCom2 };
    const struct { const char* name; Where where; } cases[] = {
        {"NUL", kNowhere},          {"nul:", kNowhere},       {"C:\\DATA\\NUL.TXT", kNowhere},
        {"PRN", kPrinter},          {"LPT1:", kPrinter},      {"c:\\sub\\lpt1.doc", kPrinter},
        {"PRN.TXT", kPrinter},      {"CON", kConsole},        {"con.", kConsole},
        {"AUX", kCom1},             {"com1", kCom1},          {"C:COM1.DAT", kCom1},
        {"COM2", kCom2},            {"COM3", kNowhere},       {"LPT2:", kNowhere},
    };
    const std::string text = "hello\r\n";
    const std::string with_marker = text + '\x1a';  // what a closing output channel adds
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRun r;
        r.run("devices.vas", std::string(c.name) + "|");
        ASSERT_EQ(r.result.exit_status, 0) << r.err;
        EXPECT_EQ(entries(r.c_drive), std::set<std::string>{"PRN.TXT"});
        EXPECT_EQ(read_file(r.c_drive + "/PRN.TXT"), "a host file that only looks like a device");
        EXPECT_EQ(read_file(r.printer_file), c.where == kPrinter ? with_marker : "");
        // The console shows the line; the end marker is no character there.
        EXPECT_EQ(r.console->output.find(text) != std::string::npos, c.where == kConsole) << r.console->output;
        EXPECT_EQ(r.console->output.find('\x1a'), std::string::npos);
        EXPECT_EQ(r.com1.peer.read_n(with_marker.size(), c.where == kCom1 ? 2000ms : 50ms),
                  c.where == kCom1 ? with_marker : "");
        EXPECT_EQ(r.com2.peer.read_n(with_marker.size(), c.where == kCom2 ? 2000ms : 50ms),
                  c.where == kCom2 ? with_marker : "");
        // Neither a directory nor a delete reaches a host entry of a device's name.
        EXPECT_EQ(r.real(kMkdirError), 1015);
        EXPECT_EQ(r.real(kKillError), 1016);
    }
}

TEST(DeviceNames, InputComesFromTheDevice) {
    {
        SCOPED_TRACE("NUL: nothing, at once");
        DeviceRun r;
        r.run("devices.vas", "|\\tmp\\nul");
        ASSERT_EQ(r.result.exit_status, 0) << r.err;
        EXPECT_EQ(r.real(kLineError), 1001);
        EXPECT_EQ(r.real(kAtEnd), -1);
    }
    {
        SCOPED_TRACE("CON: a line typed, echoed, with a mistake rubbed out");
        DeviceRun r("tyx\bped\r");
        r.run("devices.vas", "|CON:");
        ASSERT_EQ(r.result.exit_status, 0) << r.err;
        EXPECT_EQ(r.real(kLineError), 0);
        EXPECT_EQ(r.string(kLine), "typed");
        EXPECT_EQ(r.real(kAtEnd), -1);  // no key will come any more
        EXPECT_NE(r.console->output.find("tyx\b \bped\n"), std::string::npos) << r.console->output;
    }
    {
        SCOPED_TRACE("AUX: what the far end of COM1 sent");
        DeviceRun r;
        // The byte after the line break ends the reader's look past it.
        ASSERT_TRUE(r.com1.peer.write_all("remote line\r\nX"));
        r.run("devices.vas", "|aux.dat");
        ASSERT_EQ(r.result.exit_status, 0) << r.err;
        EXPECT_EQ(r.real(kLineError), 0);
        EXPECT_EQ(r.string(kLine), "remote line");
        EXPECT_EQ(r.real(kAtEnd), 0);
    }
    {
        SCOPED_TRACE("COM2 with no one at the far end: the end of the input, no wait");
        DeviceRun r;
        r.com2.peer.close();
        ASSERT_TRUE(host_sees_hang_up(r.com2.master));
        r.run("devices.vas", "|COM2");
        ASSERT_EQ(r.result.exit_status, 0) << r.err;
        EXPECT_EQ(r.real(kLineError), 1001);
        EXPECT_EQ(r.real(kAtEnd), -1);
    }
}

}  // namespace
}  // namespace vex::test
