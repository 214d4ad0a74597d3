// The open and close statements.
#include <cctype>
#include <string>

#include "platform/dos/dos.h"
#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/files/channels.h"
#include "runtime/files/file_statements.h"
#include "runtime/files/serial_channel.h"

namespace vex::files {
namespace {

using platform::DosError;

constexpr size_t kMaxName = 127;

bool is_serial_name(std::string_view name) {
    char digit = 0;
    std::string_view options;
    return parse_serial_name(name, digit, options);
}

uint16_t open_error(DosError e) {
    // The run-time library reports access denied, sharing and lock conflicts
    // and a bad access code alike as refused access.
    switch (e) {
    case DosError::kAccessDenied: case DosError::kInvalidAccess: case DosError::kSharingViolation:
    case DosError::kLockViolation:
        return 1052;
    default: return 1000;
    }
}

// Append mode keeps writing where the end marker stands, so the marker of
// the last close is replaced. A file whose last byte is data (one another
// program wrote) is appended to after that byte, not over it.
DosError position_for_append(platform::FileTable& files, int handle) {
    uint32_t length = 0, at = 0;
    DosError e = files.length(handle, length);
    if (e != DosError::kNone || length == 0) return e;
    int last = -1;
    files.byte_at(handle, length - 1, last);  // unknown: append after the last byte
    return files.seek(handle, last == 26 ? length - 1 : length, platform::SeekFrom::kStart, at);
}

}  // namespace

void stmt_open(Runtime& rt) {
    StrBuf name_buf;
    arg_string(rt, name_buf);
    const int16_t number = arg_integer(rt);
    const int32_t record_length = arg_integer(rt);
    const uint8_t mode_byte = read_byte(rt);
    const uint8_t access = read_byte(rt);
    const uint8_t share = read_byte(rt);
    const std::string_view name = name_text(name_buf.data(), name_buf.len);

    const bool serial = is_serial_name(name);
    Channel* slot = nullptr;
    for (Channel& c : rt.files.channels) {
        if (c.number == number) runtime_error(rt, 1007);
    }
    for (Channel& c : rt.files.channels) {
        if (c.number == 0) {
            slot = &c;
            break;
        }
    }
    if (!slot) runtime_error(rt, 1008);
    if (serial) return open_serial_channel(rt, *slot, name, number, record_length);

    *slot = Channel{};
    auto& dos = rt.machine.dos;
    int handle = -1;
    DosError e = DosError::kNone;
    if (name.size() > kMaxName) {
        e = DosError::kPathNotFound;  // DOS takes no longer path
    } else {
        switch (mode_byte) {
        case kModeInput:
            e = dos.open(name, platform::kOpenRead | platform::kOpenBinary, share, handle);
            break;
        case kModeOutput:
            e = dos.open(name,
                         static_cast<uint16_t>(platform::kOpenWrite | platform::kOpenCreate | platform::kOpenTruncate |
                                               platform::kOpenText | access),
                         share, handle);
            break;
        case kModeRandom: case kModeBinary:
            e = dos.open(name, platform::kOpenReadWrite | platform::kOpenBinary, share, handle);
            if (e != DosError::kNone) {
                e = dos.open(name,
                             static_cast<uint16_t>(platform::kOpenReadWrite | platform::kOpenBinary |
                                                   platform::kOpenCreate | access),
                             share, handle);
            }
            break;
        case kModeAppend:
            e = dos.open(name, platform::kOpenWrite | platform::kOpenText, share, handle);
            if (e == DosError::kNone) {
                e = position_for_append(dos.files, handle);
                if (e != DosError::kNone) dos.files.close(handle);
            } else {
                e = dos.open(name, platform::kOpenWrite | platform::kOpenText | platform::kOpenCreate, share, handle);
            }
            break;
        default:
            runtime_error(rt, 1000, "open mode " + std::to_string(mode_byte) + " is not a channel mode");
        }
    }
    if (e != DosError::kNone) runtime_error(rt, open_error(e));

    if (mode_byte == kModeRandom) {
        // Records live in memory as long as the channel: a length that no
        // record buffer can have is refused like a buffer DOS cannot give.
        if (record_length < 0 || record_length > kMaxRecord) {
            dos.files.close(handle);
            runtime_error(rt, 1017, "a record length must lie between 0 and 2048");
        }
        slot->record.assign(static_cast<size_t>(record_length), 0);
        slot->fields = std::make_unique<FieldEntry[]>(kFieldEntries);
    }
    if (mode_byte == kModeInput) {
        uint8_t first = 0;
        uint32_t got = 0;
        if (dos.files.read(handle, &first, 1, got) != DosError::kNone || got == 0 || first == 26) {
            slot->end_flag = 1;
        } else {
            slot->lookahead = first;
        }
    }
    slot->handle = handle;
    slot->number = number;
    slot->mode = mode_byte;
    slot->record_length = record_length;
    slot->column = 1;
    slot->field_count = 0;
    slot->next_field = 0;
}

void stmt_close(Runtime& rt) {
    const int16_t n = arg_integer(rt);
    const Channel* failed = nullptr;
    DosError failure = DosError::kNone;
    Channel failed_copy;
    for (Channel& c : rt.files.channels) {
        if ((n > 0 && c.number == n) || (n == 0 && c.number > 0)) {
            const int16_t number = c.number;
            const DosError e = close_channel(rt, c);
            if (e != DosError::kNone && !failed) {
                failed_copy.number = number;
                failed = &failed_copy;
                failure = e;
            }
        }
    }
    // Every channel asked for is closed before the failure ends the run.
    if (failed) write_failed(rt, *failed, failure);
}

}  // namespace vex::files
