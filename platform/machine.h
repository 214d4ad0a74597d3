// The emulated PC that a program runs on: the devices the runtime calls.
// A front end builds one, hands it to the runtime and presents its devices.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/clock/machine_clock.h"
#include "platform/dos/dos.h"
#include "platform/dos_stdio.h"
#include "platform/graphics/graphics_library.h"
#include "platform/input/front_end.h"
#include "platform/input/key_queue.h"
#include "platform/input/mouse_driver.h"
#include "platform/input/scan_codes.h"
#include "platform/machine_devices.h"
#include "platform/printer/printer.h"
#include "platform/serial/serial_ports.h"
#include "platform/sound/sound.h"
#include "platform/video/bell.h"
#include "platform/video/text_mirror.h"
#include "platform/video/text_screen.h"

namespace vex::platform {

struct Machine {
    Machine() {
        dos.files.set_devices(&devices);
        printer.set_file_opener([this](const std::string& path) { return dos.open_host_file_for_append(path); });
    }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    std::unique_ptr<DosStdio> stdio = std::make_unique<HostStdio>();

    // Drives, files, directories and the command interpreter.
    Dos dos;

    // Far memory DOS reports as free when the program starts (bytes).
    uint32_t free_memory = 600000;
    // The DOS version the start-up reads (get version, function 30h).
    uint8_t dos_version_major = 5;
    uint8_t dos_version_minor = 0;

    // The console: text screen of page 0 and its copy to a host stream, the
    // BIOS keyboard buffer, the mouse driver, the clock, the printer, the bell.
    TextScreen screen;
    TextMirror mirror;
    KeyQueue keyboard;
    MouseDriver mouse;
    MachineClock clock;
    // The speaker and the sound card, on the clock above.
    Sound sound{clock};
    Printer printer;
    Bell bell;
    // The display adapter's graphics modes; in the cell modes the text
    // screen draws its cells into it.
    graphics::GraphicsLibrary graphics;
    // Who shows this machine; none in plain tests (no input will ever come).
    std::unique_ptr<FrontEnd> front_end;

    // Set by the host when the front end cannot show graphics modes but
    // another could take over (a window, for a run on a terminal); returns
    // nullptr when none opens.
    std::function<std::unique_ptr<FrontEnd>(Machine&)> open_graphics_front_end;

    // Asked before a graphics mode is entered: true when the display can
    // show it, after handing the run to a front end that can if need be.
    // False: the program cannot show graphics on this host.
    bool prepare_graphics_display() {
        if (!front_end || front_end->shows_graphics()) return true;
        if (!open_graphics_front_end) return false;
        std::unique_ptr<FrontEnd> next = open_graphics_front_end(*this);
        if (!next) return false;
        front_end = std::move(next);
        open_graphics_front_end = nullptr;
        return true;
    }

    // A polling point of the runtime: the virtual clock steps on, output
    // older than a second goes to its files, the serial lines are looked
    // at, and the front end looks at the host.
    void poll_host() {
        clock.poll_step();
        sound.advance();
        dos.files.flush_aged();
        serial.service();
        if (front_end) front_end->poll(*this);
    }

    // Set asynchronously by Ctrl-Break (SIGINT) or a termination request;
    // the runtime looks at it at its polling points.
    std::atomic<int> break_signal{0};

    // COM1 and COM2, attached to host lines; a send that waits for a slow
    // far end gives up on a break.
    SerialPorts serial{&break_signal};

    // What DOS's device names (CON, PRN, AUX, COM1, ...) reach.
    MachineDevices devices{*this};
};

}  // namespace vex::platform
