/*
 * Looks up, writes and closes the channels of the runtime's table. Serial channels are passed on
 * to the serial code, while the others go through a DOS file handle. A refused write during the
 * run ends in a runtime error through write_failed. Closing returns the error instead, so
 * close_all_channels can print it and go on to the remaining channels.
 */
#include "runtime/files/channels.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/core/errors.h"
#include "runtime/files/serial_channel.h"

namespace vex::files {
namespace {

const char* write_problem(platform::DosError e) {
    return e == platform::DosError::kDiskFull ? "the disk is full" : "the host refused the write";
}

}  // namespace

Channel* find_channel(Runtime& rt, int16_t number) {
    for (Channel& c : rt.files.channels) {
        // Number 0 never matches, even if a slot holds 0.
        if (c.number == number && number != 0) return &c;
    }
    return nullptr;
}

void write_failed(Runtime& rt, const Channel& channel, platform::DosError error) {
    runtime_error(rt, kErrFileWriteFailed,
                  "data for file channel " + std::to_string(channel.number) + " was not written: " +
                      write_problem(error));
}

void channel_write(Runtime& rt, Channel& channel, const uint8_t* bytes, uint32_t n) {
    if (channel.mode == kModeSerial) return serial_write(rt, channel, bytes, n);
    // A channel without a handle drops the bytes silently; this is not an error.
    if (channel.handle < 0 || n == 0) return;
    const platform::DosError e = rt.machine.dos.files.write(channel.handle, bytes, n);
    if (e != platform::DosError::kNone) write_failed(rt, channel, e);
}

void channel_byte_output(Runtime& rt, Channel& channel, uint8_t byte) { channel_write(rt, channel, &byte, 1); }

platform::DosError close_channel(Runtime& rt, Channel& channel) {
    auto& files = rt.machine.dos.files;
    platform::DosError result = platform::DosError::kNone;
    if (channel.mode == kModeSerial) serial_release(rt, channel);
    if (channel.mode != kModeSerial && channel.handle >= 0) {
        if (channel.mode == kModeOutput || channel.mode == kModeAppend) {
            // Output and append files end with byte 26, written before the handle is closed.
            const uint8_t marker = 26;
            result = files.write(channel.handle, &marker, 1);
        }
        const platform::DosError closed = files.close(channel.handle);
        // The handle is closed even when the marker failed, and the marker's error is the one
        // kept.
        if (result == platform::DosError::kNone) result = closed;
    }
    // Resets the slot to its defaults on failure too, so the caller cannot retry the close.
    channel = Channel{};
    return result;
}

std::string_view name_text(const uint8_t* text, uint32_t len) {
    // The bytes 'A', 'B', 0, 'C' with len 4 give a two-character view. It points into the caller's
    // buffer and is valid only as long as that is.
    const void* nul = std::memchr(text, 0, len);
    const size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - text) : len;
    return {reinterpret_cast<const char*>(text), n};
}

}  // namespace vex::files

namespace vex {

bool close_all_channels(Runtime& rt) {
    bool all_written = true;
    for (files::Channel& c : rt.files.channels) {
        if (c.number <= 0) continue;
        // Copied first because close_channel resets the slot, and the message below still needs
        // the number.
        const int16_t number = c.number;
        const platform::DosError e = files::close_channel(rt, c);
        if (e != platform::DosError::kNone) {
            all_written = false;
            std::fprintf(stderr, "runvex: data for file channel %d was not written: %s\n", number,
                         files::write_problem(e));
        }
    }
    return all_written;
}

}  // namespace vex
