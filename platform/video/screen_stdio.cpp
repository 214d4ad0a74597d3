/*
 * Sends program output byte by byte to the screen, the bell and the mirror, and hands keys back to
 * the program.
 */
#include "platform/video/screen_stdio.h"

#include "platform/machine.h"

namespace vex::platform {

void ScreenStdio::write(std::string_view bytes) {
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (b == 10) {
            machine_.screen.teletype(13);
            machine_.screen.teletype(10);
            machine_.mirror.newline();
        } else if (b == 13) {
            // The mirror is not told, so CR LF makes one line break there.
            machine_.screen.teletype(13);
        } else if (machine_.screen.teletype(b)) {
            machine_.bell.ring();
        } else if (b != 8) {
            machine_.mirror.glyph(b);
        }
    }
}

int ScreenStdio::read_char() {
    flush();
    for (;;) {
        if (machine_.keyboard.waiting()) return key_char(machine_.keyboard.read());
        // A true result only means look again: the keyboard is checked before a key is read.
        if (!machine_.front_end || !machine_.front_end->wait_for_input(machine_)) return -1;
    }
}

void ScreenStdio::flush() {
    if (machine_.front_end) machine_.front_end->flush_output(machine_);
    machine_.mirror.flush();
}

}  // namespace vex::platform
