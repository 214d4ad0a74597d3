// The serial channel statement and functions: reconfigure, status, input.
#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/files/channels.h"
#include "runtime/files/file_statements.h"
#include "runtime/files/serial_channel.h"
#include "runtime/functions/function_args.h"

namespace vex::files {
namespace {

constexpr uint16_t kErrNoChannel = 1012;

// The channel whose number equals the value, compared as reals.
Channel& channel_numbered(Runtime& rt, double wanted) {
    for (Channel& c : rt.files.channels) {
        if (c.number != 0 && static_cast<double>(c.number) == wanted) return c;
    }
    runtime_error(rt, kErrNoChannel);
}

}  // namespace

void stmt_comset(Runtime& rt) {
    const int16_t number = arg_integer(rt);
    StrBuf list;
    arg_string(rt, list);
    // Both operands are read, so after a trapped error the next statement runs.
    Channel* c = find_channel(rt, number);
    if (!c) runtime_error(rt, kErrNoChannel);
    if (c->mode != kModeSerial) return;
    apply_serial_options(name_text(list.data(), list.len), c->serial);
    serial_setup(rt, *c, true);
}

double fn_comstat(Runtime& rt, StrBuf*) {
    Channel& c = channel_numbered(rt, functions::next_real(rt));
    if (c.mode != kModeSerial) return 0;
    return serial_status(rt, c);
}

double fn_cominput0(Runtime& rt, StrBuf* out) {
    functions::next_real(rt);
    if (out) out->clear();
    return 0;
}

double fn_cominput(Runtime& rt, StrBuf* out) {
    const double n = functions::next_real(rt);
    const double wanted = functions::next_real(rt);
    StrBuf scratch;
    StrBuf& text = out ? *out : scratch;
    text.clear();
    if (n == 0) return 0;
    Channel& c = channel_numbered(rt, wanted);
    if (c.mode == kModeSerial) serial_read(rt, c, n, text);
    return 0;
}

}  // namespace vex::files
