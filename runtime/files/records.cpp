// Record write and record read on random and binary channels.
#include <algorithm>
#include <cmath>

#include "runtime/core/errors.h"
#include "runtime/files/channels.h"
#include "runtime/files/file_statements.h"
#include "runtime/files/target.h"

namespace vex::files {

// Moves data between channels and their DOS files, with one routine for writing and one for
// reading behind the three forms of each statement. A random channel transfers its whole record
// buffer, and a read then passes the new bytes on to the bound fields through load_fields. A
// binary channel transfers the string operand itself. Both routines store the channel number in
// rt.console.selected_channel, which the field statements use to find their channel.
void load_fields(Runtime& rt, Channel& c);  // record_fields.cpp

namespace {

using platform::DosError;

// kCurrent has no position operand and works at the present file position; kData carries a string
// or target after the position.
enum class Form { kPlain, kData, kCurrent };

Channel& record_channel(Runtime& rt, int16_t number) {
    Channel* c = find_channel(rt, number);
    if (!c) runtime_error(rt, 1002);
    if (c->mode != kModeRandom && c->mode != kModeBinary) runtime_error(rt, 1010);
    return *c;
}

// Byte position of record r (r > 0); the caller stays put otherwise.
// Offsets past what a DOS position holds cannot be reached.
void seek_record(Runtime& rt, const Channel& c, double offset) {
    // The negated test also catches a NaN, which must not reach the integer cast below.
    if (!(offset >= 0) || offset > 4294967295.0) runtime_error(rt, 1000, "record position beyond 4 GB");
    uint32_t at = 0;
    rt.machine.dos.files.seek(c.handle, static_cast<int64_t>(offset), platform::SeekFrom::kStart, at);
}

void record_write(Runtime& rt, Form form) {
    const int16_t number = arg_integer(rt);
    rt.console.selected_channel = number;
    const double r = form == Form::kCurrent ? 0 : arg_real(rt);
    // Zero is refused as an operand because r = 0 stands for "do not seek" in the kCurrent form.
    if (form != Form::kCurrent && r == 0) runtime_error(rt, 1020);
    StrBuf data;
    if (form == Form::kData) {
        arg_string(rt, data);
        // An empty string ends the statement before the channel is looked up, so not even an
        // unopened number raises an error.
        if (data.len == 0) return;
    }
    Channel& c = record_channel(rt, number);
    // A read that came up short leaves this flag set, and writing is refused until a later read
    // clears it.
    if (c.end_flag == 1) runtime_error(rt, 1001);
    if (c.mode == kModeBinary) {
        // Binary positions count bytes from 1: r = 1 seeks to offset 0, and r = 2.5 truncates to
        // offset 1.
        if (r > 0) seek_record(rt, c, std::trunc(r - 1));
        // A transfer holds at most 2048 bytes; the rest of a longer string is not written.
        channel_write(rt, c, data.data(), std::min<uint32_t>(data.len, kMaxRecord));
        return;
    }
    if (r > 0) seek_record(rt, c, std::trunc(static_cast<float>(c.record_length * (r - 1))));
    channel_write(rt, c, c.record.data(), static_cast<uint32_t>(c.record.size()));
}

void record_read(Runtime& rt, Form form) {
    const int16_t number = arg_integer(rt);
    rt.console.selected_channel = number;
    const double r = form == Form::kCurrent ? 0 : arg_real(rt);
    if (form != Form::kCurrent && r == 0) runtime_error(rt, 1020);
    Target target;
    uint32_t length = 0;
    if (form == Form::kData) {
        target = read_target(rt);
        // The target's present length decides how many bytes a binary read asks for, so an empty
        // string reads nothing.
        if (is_string_target(target.op.kind)) length = string_length(rt, target);
        else if (target.op.kind == kStringConst) length = 0;  // a constant takes nothing
    }
    Channel& c = record_channel(rt, number);
    auto& files = rt.machine.dos.files;
    if (c.mode == kModeBinary) {
        if (r > 0) seek_record(rt, c, std::trunc(r - 1));
        StrBuf bytes;
        if (length > 0) {
            length = std::min<uint32_t>(length, kMaxRecord);
            c.end_flag = 0;
            uint32_t got = 0;
            files.read(c.handle, bytes.reserve(length), length, got);
            if (got < length) c.end_flag = 1;
            // The target receives just what arrived: 10 bytes asked and 4 read leave a 4-byte
            // string and the end flag set.
            bytes.len = got;
        }
        assign_text(rt, target, bytes.data(), bytes.len);
        return;
    }
    if (r > 0) seek_record(rt, c, std::trunc(static_cast<double>(c.record_length) * (r - 1)));
    c.end_flag = 0;
    // Large enough for any record, since stmt_open refuses a random channel a length above
    // kMaxRecord.
    uint8_t buffer[kMaxRecord];
    uint32_t got = 0;
    files.read(c.handle, buffer, static_cast<uint32_t>(c.record.size()), got);
    if (got < c.record.size()) c.end_flag = 1;
    // Bytes past a short read keep their earlier contents, and load_fields hands those to the
    // fields as well.
    std::copy(buffer, buffer + got, c.record.begin());
    load_fields(rt, c);
}

}  // namespace

void stmt_put(Runtime& rt) { record_write(rt, Form::kPlain); }
void stmt_put_data(Runtime& rt) { record_write(rt, Form::kData); }
void stmt_put_current(Runtime& rt) { record_write(rt, Form::kCurrent); }
void stmt_get(Runtime& rt) { record_read(rt, Form::kPlain); }
void stmt_get_into(Runtime& rt) { record_read(rt, Form::kData); }
void stmt_get_current(Runtime& rt) { record_read(rt, Form::kCurrent); }

}  // namespace vex::files
