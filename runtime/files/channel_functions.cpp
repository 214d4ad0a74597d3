// The end-of-file and location functions.
#include "runtime/core/errors.h"
#include "runtime/files/channels.h"
#include "runtime/files/file_statements.h"
#include "runtime/files/serial_channel.h"

namespace vex::files {
namespace {

// The channel whose number equals the evaluated operand, compared as reals.
Channel& function_channel(Runtime& rt) {
    const double wanted = fetch_real(rt, read_operand(rt));
    for (Channel& c : rt.files.channels) {
        if (c.number != 0 && static_cast<double>(c.number) == wanted) return c;
    }
    runtime_error(rt, 1012);
}

}  // namespace

double fn_eof(Runtime& rt, StrBuf*) { return function_channel(rt).end_flag == 1 ? -1.0 : 0.0; }

double fn_loc(Runtime& rt, StrBuf*) {
    Channel& c = function_channel(rt);
    if (c.mode == kModeSerial) return serial_bytes_waiting(rt, c);
    if (c.handle < 0) return 0;
    uint32_t position = 0;
    rt.machine.dos.files.tell(c.handle, position);
    return static_cast<double>(position);
}

}  // namespace vex::files
