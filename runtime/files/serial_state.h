// The serial side of the channel table: each serial channel's line
// settings and ring indexes, and who owns the two ports.
#pragma once
#include <array>
#include <cstdint>

#include "platform/serial/serial_ports.h"

namespace vex {
struct Runtime;
}

namespace vex::files {

constexpr uint16_t kPortFree = 255;

// The settings a serial channel keeps, as its option list left them.
struct SerialSettings {
    uint32_t rate = 2400;
    uint16_t parity = 'E';     // N, E, O, S; anything else is mark
    uint16_t data_bits = '7';  // 5, 6, 7; anything else is 8
    int16_t stop_bits = 0;     // 0: one stop bit; anything else: two
    uint16_t port = 0;         // port digit - 1
    uint16_t dtr = 1;
    uint16_t rts = 1;
    uint16_t status_flag = 0;  // nonzero: the status function reports the port's status
    uint16_t write_index = 0;  // written by the receive interrupt routine
    uint16_t read_index = 0;
    uint16_t line_control = 0;
};

// Port owners (the slot of the owning channel, or kPortFree) and the
// interrupt routines that were installed before a channel took a port.
struct SerialPortOwners {
    SerialPortOwners() = default;
    SerialPortOwners(const SerialPortOwners&) = delete;
    SerialPortOwners& operator=(const SerialPortOwners&) = delete;
    // A run that ends without closing its channels (a test's runtime going
    // away) leaves no routine of its own behind in the machine's vectors.
    ~SerialPortOwners() {
        for (int p = 0; p < 2; ++p) {
            if (owner[p] != kPortFree && ports) ports->set_vector(platform::SerialPorts::vector(p), saved[p]);
        }
    }

    std::array<uint16_t, 2> owner{kPortFree, kPortFree};
    std::array<platform::InterruptRoutine, 2> saved{};
    // What each port's receive routine is given: the run and the port.
    struct RoutineData {
        Runtime* runtime = nullptr;
        int port = 0;
    };
    std::array<RoutineData, 2> routine_data{};
    platform::SerialPorts* ports = nullptr;  // where the routines were installed
};

}  // namespace vex::files
