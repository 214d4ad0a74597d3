/*
 * Streams samples into a WAV file, gathering them in memory and writing them out in blocks. open
 * puts down a header for zero samples, write collects bytes, and flush appends them and then
 * rewrites the header with the new sizes. The first failed write sets failed_, after which samples
 * are ignored and finish reports the loss on standard error.
 */
#include "platform/sound/wav_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sound/sound_format.h"

namespace vex::platform {
namespace {

constexpr size_t kHeaderSize = 44;
// 32768 bytes are 16384 samples, about 0.37 s of sound. The check comes after a whole write call,
// so pending_ can grow past this.
constexpr size_t kFlushBytes = 1 << 15;
// The largest data part the 32-bit RIFF sizes can describe.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

// WAV numbers are little-endian; writing byte by byte gives that order on every host.
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// pwrite may take only part of the bytes, so the loop carries on from where it stopped. The
// explicit offset lets flush go back to the header without moving a file position.
bool write_all_at(int fd, const uint8_t* bytes, size_t n, off_t at) {
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, bytes, n, at);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        bytes += w;
        n -= static_cast<size_t>(w);
        at += w;
    }
    return true;
}

std::array<uint8_t, kHeaderSize> header_for(uint32_t data_bytes) {
    std::array<uint8_t, kHeaderSize> h{};
    std::memcpy(&h[0], "RIFF", 4);
    // The RIFF size leaves out its own 8-byte chunk header: 44 - 8 = 36, plus the data. Two
    // samples give 40 here and 4 in the data size.
    put32(&h[4], 36 + data_bytes);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    put32(&h[16], 16);
    put16(&h[20], 1);  // PCM
    put16(&h[22], 1);  // mono
    put32(&h[24], kOutputRate);
    put32(&h[28], kOutputRate * 2);
    put16(&h[32], 2);
    put16(&h[34], 16);
    std::memcpy(&h[36], "data", 4);
    put32(&h[40], data_bytes);
    return h;
}

}  // namespace

WavWriter::~WavWriter() { finish(); }

bool WavWriter::open(const std::string& path, std::string& problem) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        problem = "cannot create the audio file " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    const auto h = header_for(0);
    if (!write_all_at(fd_, h.data(), h.size(), 0)) {
        problem = "cannot write the audio file " + path + ": " + std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

void WavWriter::write(const int16_t* samples, size_t count) {
    if (fd_ < 0 || failed_) return;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t v = static_cast<uint16_t>(samples[i]);
        pending_.push_back(static_cast<uint8_t>(v));
        pending_.push_back(static_cast<uint8_t>(v >> 8));
    }
    if (pending_.size() >= kFlushBytes) flush();
}

void WavWriter::flush() {
    if (fd_ < 0 || failed_ || pending_.empty()) return;
    uint64_t bytes = written_ * 2;
    size_t n = pending_.size();
    // Cut to an even count so that no sample is split at the limit. Once the file is full, n is 0
    // and further samples are dropped.
    if (bytes + n > kMaxDataBytes) n = static_cast<size_t>((kMaxDataBytes - bytes) & ~uint64_t{1});
    if (!write_all_at(fd_, pending_.data(), n, static_cast<off_t>(kHeaderSize + bytes))) {
        failed_ = true;
        return;
    }
    written_ += n / 2;
    pending_.clear();
    // The header follows the data, so its sizes never promise bytes that have not been written
    // yet.
    const auto h = header_for(static_cast<uint32_t>(written_ * 2));
    if (!write_all_at(fd_, h.data(), h.size(), 0)) failed_ = true;
}

void WavWriter::finish() {
    if (fd_ < 0) return;
    flush();
    ::close(fd_);
    // Makes a second finish do nothing, as the destructor calls it again after an explicit one.
    fd_ = -1;
    if (failed_) std::fprintf(stderr, "runvex: the audio file %s could not be written in full\n", path_.c_str());
}

}  // namespace vex::platform
