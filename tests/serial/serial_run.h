// Runs a program of tests/programs/serial in-process with drive C: on a
// fresh folder and the command line given, and opens its variables to the
// test; a pty attached to a port is the far end.
#pragma once
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/serial/fd_line.h"
#include "platform/serial/host_lines.h"
#include "runtime/core/entry.h"
#include "runtime/core/runtime.h"
#include "runtime/core/strings.h"
#include "runtime/core/variables.h"
#include "serial/serial_peer.h"
#include "support/test_support.h"
#include "tools/vexasm/assembler.h"

namespace vex::test {

struct SerialRun {
    std::string c_drive = make_temp_dir();
    platform::Machine machine;
    std::unique_ptr<Runtime> rt;
    RunResult result;
    std::string err;

    SerialRun() {
        machine.stdio = std::make_unique<platform::MemoryStdio>(std::string("x"));
        platform::DosOptions options;
        options.drive_dirs[2] = c_drive;  // files the programs write stay in a folder of the test's own
        std::string problem;
        EXPECT_TRUE(machine.dos.configure(options, problem)) << problem;
    }

    void run(const std::string& program, const std::string& argument = {}) {
        const std::string source = read_file(std::string(VEX_SOURCE_DIR) + "/tests/programs/serial/" + program);
        std::vector<vexasm::Diagnostic> diagnostics;
        const std::string bytes = vexasm::assemble(source, {}, diagnostics);
        for (const auto& d : diagnostics) ADD_FAILURE() << vexasm::format_diagnostic(d);
        rt = std::make_unique<Runtime>(machine, RunOptions{1000000, false});
        testing::internal::CaptureStderr();
        result = run_program_bytes(*rt, bytes, argument);
        err = testing::internal::GetCapturedStderr();
    }
    float real(uint16_t index) { return real_var(*rt, kRealVar, index); }
    int16_t integer(uint16_t index) { return int_var(*rt, kIntVar, index); }
    std::string string(uint16_t index) {
        StrBuf text;
        read_descriptor(*rt, string_var(*rt, kStringVar, index), true, text);
        return std::string(text.view());
    }
};

// The descriptor a host line is on now; -1 for a line that has none.
inline int host_descriptor(const platform::SerialLine* line) {
    const auto* on_fd = dynamic_cast<const platform::FdLine*>(line);
    return on_fd ? on_fd->descriptor() : -1;
}

// Bytes from the far end reach the port's side of a pty or socket a moment
// after the far end wrote them; waits until `n` of them are there to read.
inline bool host_holds(int fd, int n) {
    return wait_until(
        [&] {
            int held = 0;
            return ioctl(fd, FIONREAD, &held) == 0 && held >= n;
        },
        std::chrono::milliseconds(5000));
}

// Waits until the port's side of a line sees that the far end hung up.
inline bool host_sees_hang_up(int fd) {
    return wait_until(
        [&] {
            pollfd p{fd, POLLRDHUP, 0};
            return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
        },
        std::chrono::milliseconds(5000));
}

// The far end of a pty attached to a port (0 or 1), there before the run.
struct PtyPeer {
    std::string dir = make_temp_dir();
    Stream peer;
    int master = -1;  // the port's side of the pty
    explicit PtyPeer(platform::Machine& machine, int port = 0) {
        std::string problem;
        testing::internal::CaptureStderr();
        auto line = platform::open_pty_line(dir + "/com", "COM", nullptr, problem);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(line) << problem;
        master = host_descriptor(line.get());
        machine.serial.attach(port, std::move(line));
        peer = open_tty(dir + "/com");
        EXPECT_TRUE(peer.ok());
    }
};

}  // namespace vex::test
