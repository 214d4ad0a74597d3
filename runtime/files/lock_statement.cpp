// The lock statement: DOS region locks on record or byte ranges.
#include "runtime/core/errors.h"
#include "runtime/files/channels.h"
#include "runtime/files/file_statements.h"

namespace vex::files {

void stmt_lock(Runtime& rt) {
    const uint8_t unlock = read_byte(rt);
    Channel* c = find_channel(rt, real_to_int16(arg_real(rt)));
    if (!c) runtime_error(rt, 1002);
    int64_t s = real_to_int32(arg_real(rt));
    if (s <= 0) s = 1;
    const int64_t size = c->record_length;
    int64_t offset = 0;
    if (c->mode == kModeRandom) offset = size * (s - 1);
    else if (c->mode == kModeBinary) offset = s - 1;
    const int64_t e = real_to_int32(arg_real(rt));
    int64_t length = 0;
    if (c->mode == kModeRandom) {
        length = e <= 0 ? size : e * size - offset;
    } else if (c->mode == kModeBinary) {
        length = e == 0 ? 1 : e;
    } else if (c->handle >= 0) {
        uint32_t bytes = 0;
        rt.machine.dos.files.length(c->handle, bytes);
        length = bytes;
    }
    // DOS takes a 32-bit offset and length; a region outside them, or a
    // channel without a file, cannot be locked.
    if (c->handle < 0 || offset < 0 || offset > 0xFFFFFFFF || length < 0 || length > 0xFFFFFFFF) {
        runtime_error(rt, 1053);
    }
    const platform::DosError r = rt.machine.dos.files.lock(c->handle, static_cast<uint32_t>(offset),
                                                           static_cast<uint32_t>(length), unlock != 0);
    if (r != platform::DosError::kNone) runtime_error(rt, 1053);
}

}  // namespace vex::files
