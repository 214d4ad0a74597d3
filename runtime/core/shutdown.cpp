// Putting the machine back to rest, in this order, on every way out.
#include "runtime/console/console_statements.h"
#include "runtime/core/errors.h"
#include "runtime/core/runtime.h"
#include "runtime/files/channels.h"
#include "runtime/sound/sound_statements.h"

namespace vex {

void shutdown(Runtime& rt) {
    if (rt.shut_down) return;
    rt.shut_down = true;
    // Each subsystem adds its step here, in this order: let queued tones play
    // out, Ctrl-Break checking off, digitised sound off, close every file
    // channel, leave graphics mode, hide the mouse pointer twice, normal cursor.
    sound::sound_shutdown(rt);  // tones played out, digitised sound stopped, driver removed
    close_all_channels(rt);  // end markers written, data flushed
    // Graphics stays on the emulated adapter: the dumps a front end writes
    // at exit show the program's last picture.
    console::console_shutdown(rt);  // mouse pointer, cursor, printer, screen mirror
    rt.machine.stdio->flush();
}

}  // namespace vex
