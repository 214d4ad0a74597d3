/*
 * Serves DOS handles from a fixed table of slots, each holding a host file or a character device.
 * Write-only files gather translated output and read-only binary files read ahead, so the host
 * offset can differ from the program's position. For this reason read, seek, length, byte_at and
 * lock drain first, and seek also gives back unread bytes. A write that fails after its caller was
 * told of success is remembered in the handle and returned once by a later drain.
 */
#include "platform/dos/dos_files.h"

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos/dos_share.h"

namespace vex::platform {
namespace {

// Code 3 would fall into the read-only default, so open rejects it before calling here.
int host_access(uint16_t access) {
    switch (access) {
    case kOpenWrite: return O_WRONLY;
    case kOpenReadWrite: return O_RDWR;
    default: return O_RDONLY;
    }
}

}  // namespace

bool FileTable::is_open(int handle) const { return file(handle) != nullptr; }

// On failure handle stays -1 and no slot is taken. OpenFile does not close its descriptors by
// itself, so each failing path after openat has to close fd, and lock_fd where it differs.
DosError FileTable::open(int dir_fd, const std::string& name, bool exists, uint16_t flags, uint8_t share_mode,
                         int& handle) {
    handle = -1;
    const uint16_t access = flags & kOpenAccessMask;
    if (access == kOpenAccessMask) return DosError::kInvalidAccess;
    // Only bits 4 to 6 are tested; the whole byte goes on to claim_share.
    switch (share_mode & 0x70) {
    case kShareCompatibility: case kShareDenyReadWrite: case kShareDenyWrite: case kShareDenyRead:
    case kShareDenyNone: break;
    default: return DosError::kInvalidAccess;
    }
    // The slot is found before the host is touched, so a full table cannot leave behind a new file
    // without a handle.
    int slot = 0;
    while (slot < kMaxHandles && files_[slot].in_use()) ++slot;
    if (slot == kMaxHandles) return DosError::kTooManyOpenFiles;

    if (!exists && !(flags & kOpenCreate)) return DosError::kFileNotFound;
    if (exists && (flags & kOpenCreate) && (flags & kOpenExclusive)) return DosError::kFileExists;

    // Never through a link (the drive table has resolved them) and never a
    // device or pipe, whose open or read could wait for ever.
    int host_flags = host_access(access) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    // O_EXCL turns a name that has appeared since it was resolved into EEXIST, which the program
    // sees as kFileExists.
    if (!exists) host_flags |= O_CREAT | O_EXCL;
    const int fd = ::openat(dir_fd, name.c_str(), host_flags, 0666);
    if (fd < 0) return dos_error_from_errno(errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return DosError::kAccessDenied;
    }
    // The host lets a privileged process write anything; DOS goes by the
    // read-only attribute, which the permission bits show.
    if (exists && access != kOpenRead && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        ::close(fd);
        return DosError::kAccessDenied;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    OpenFile f;
    f.fd = fd;
    f.access = access;
    f.text = (flags & kOpenText) != 0;
    // Only write-only handles gather. A read-write handle writes straight through, so its own
    // reads find the data in the file.
    f.buffered = access == kOpenWrite;
    if (f.buffered) f.gather = std::make_unique<uint8_t[]>(kGather + 1);
    f.reads_ahead = access == kOpenRead && !f.text;
    f.lock_fd = fd;
    f.lock_writable = access != kOpenRead;
    // If the file cannot be opened for both, the locks stay on fd and lock_writable tells whether
    // it can write. byte_at also depends on this descriptor to read behind a write-only handle.
    if (access != kOpenReadWrite) {
        // The same file again, for the locks: the name is looked up once
        // more, so it counts only when it is still the file opened above.
        const int rw = ::openat(dir_fd, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        struct stat again {};
        if (rw >= 0 && fstat(rw, &again) == 0 && again.st_dev == st.st_dev && again.st_ino == st.st_ino) {
            f.lock_fd = rw;
            f.lock_writable = true;
        } else if (rw >= 0) {
            ::close(rw);
        }
    }
    const DosError shared = claim_share(f.lock_fd, f.lock_writable, access != kOpenWrite, access != kOpenRead, share_mode);
    // Truncation waits for the share claim; done earlier, a refused open would already have
    // emptied a file in use elsewhere.
    if (shared == DosError::kNone && exists && (flags & kOpenTruncate) && ftruncate(fd, 0) != 0) {
        const DosError e = dos_error_from_errno(errno);
        if (f.lock_fd != fd) ::close(f.lock_fd);
        ::close(fd);
        return e;
    }
    if (shared != DosError::kNone) {
        if (f.lock_fd != fd) ::close(f.lock_fd);
        ::close(fd);
        return shared;
    }
    // Slot 0 becomes handle 5, and the last slot, 39, becomes handle 44.
    files_[slot] = std::move(f);
    handle = slot + kFirstHandle;
    return DosError::kNone;
}

// Device handles share the slots and numbering of files but keep fd at -1, which is why in_use
// also looks at device. Of the flags only the access code and the text bit count here.
DosError FileTable::open_device(DosDevice device, uint16_t flags, int& handle) {
    handle = -1;
    const uint16_t access = flags & kOpenAccessMask;
    if (access == kOpenAccessMask) return DosError::kInvalidAccess;
    int slot = 0;
    while (slot < kMaxHandles && files_[slot].in_use()) ++slot;
    if (slot == kMaxHandles) return DosError::kTooManyOpenFiles;
    OpenFile f;
    f.device = device;
    f.access = access;
    f.text = (flags & kOpenText) != 0;
    files_[slot] = std::move(f);
    handle = slot + kFirstHandle;
    return DosError::kNone;
}

// Without attached devices the bytes are dropped and the write still succeeds. On a text handle
// "ab", LF, "c" reaches the device as "ab", CR LF and "c".
DosError FileTable::write_device(OpenFile& f, const uint8_t* buf, uint32_t n) {
    if (!devices_) return DosError::kNone;
    if (!f.text) {
        devices_->write(f.device, buf, n);
        return DosError::kNone;
    }
    static const uint8_t crlf[2] = {13, 10};
    uint32_t start = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (buf[i] != 10) continue;
        devices_->write(f.device, buf + start, i - start);
        devices_->write(f.device, crlf, 2);
        start = i + 1;
    }
    devices_->write(f.device, buf + start, n - start);
    return DosError::kNone;
}

// The host may take fewer bytes than asked: if 1000 of 4096 go through, the next turn offers the
// other 3096. On an error the bytes already written stay in the file.
DosError FileTable::write_all(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return dos_error_from_errno(errno);
        }
        // Without this a write that makes no progress would loop for ever.
        if (w == 0) return DosError::kDiskFull;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return DosError::kNone;
}

uint64_t FileTable::monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Never 0, which stands for "nothing pending".
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000 + 1;
}

// Writes out the handles whose oldest byte has waited kWriteBehindMs and recomputes the bound from
// those still waiting. drain leaves the bound alone, so a scan may find nothing due. No caller is
// here to take an error, so the first one is kept in write_error.
void FileTable::flush_aged_now() {
    const uint64_t now = monotonic_ms();
    uint64_t oldest = 0;
    for (OpenFile& f : files_) {
        if (f.fd < 0 || f.pending == 0) continue;
        if (now - f.gathered_ms >= kWriteBehindMs) {
            const DosError e = write_all(f.fd, f.gather.get(), f.pending);
            f.pending = 0;
            f.gathered_ms = 0;
            if (e != DosError::kNone && f.write_error == DosError::kNone) f.write_error = e;
        } else if (oldest == 0 || f.gathered_ms < oldest) {
            oldest = f.gathered_ms;
        }
    }
    oldest_gathered_ms_ = oldest;
}

// Returns the stored error and clears it, so a failure is reported once. The bytes are dropped
// even when the write fails: if 4097 stayed pending, the next write's kGather - pending would wrap
// to a huge run.
DosError FileTable::drain(OpenFile& f) {
    if (f.pending > 0) {
        const DosError e = write_all(f.fd, f.gather.get(), f.pending);
        f.pending = 0;
        f.gathered_ms = 0;
        if (e != DosError::kNone && f.write_error == DosError::kNone) f.write_error = e;
    }
    const DosError e = f.write_error;
    f.write_error = DosError::kNone;
    return e;
}

// Call only when the buffer is used up, because its contents are overwritten. The end of the file
// and an error both leave it empty; only the return value tells them apart.
bool FileTable::refill(OpenFile& f) {
    f.ahead.resize(kGather);
    f.ahead_pos = 0;
    ssize_t r;
    do {
        r = ::read(f.fd, f.ahead.data(), kGather);
    } while (r < 0 && errno == EINTR);
    f.ahead.resize(r > 0 ? static_cast<size_t>(r) : 0);
    return r >= 0;
}

// Moves the host offset back to where the program has read. With 10 bytes taken from a first
// refill of 4096, it goes back 4086, to 10.
void FileTable::give_back(OpenFile& f) {
    const size_t unread = f.ahead.size() - f.ahead_pos;
    if (unread > 0) lseek(f.fd, -static_cast<off_t>(unread), SEEK_CUR);
    f.ahead.clear();
    f.ahead_pos = 0;
}

DosError FileTable::flush(int handle) {
    OpenFile* f = file(handle);
    if (!f) return DosError::kInvalidHandle;
    return drain(*f);
}

// The slot is freed even when an error is returned. A drain error takes precedence over one from
// the host's close.
DosError FileTable::close(int handle) {
    OpenFile* f = file(handle);
    if (!f) return DosError::kInvalidHandle;
    if (f->device != DosDevice::kNone) {
        *f = OpenFile{};
        return DosError::kNone;
    }
    DosError e = drain(*f);
    if (f->lock_fd != f->fd) ::close(f->lock_fd);
    if (::close(f->fd) != 0 && e == DosError::kNone && errno != EINTR) e = dos_error_from_errno(errno);
    *f = OpenFile{};
    return e;
}

void FileTable::close_all() {
    for (int slot = 0; slot < kMaxHandles; ++slot) {
        if (files_[slot].in_use()) close(slot + kFirstHandle);
    }
}

// For a gathering handle success means only that the bytes were accepted; the host may still
// refuse them later.
DosError FileTable::write(int handle, const uint8_t* buf, uint32_t n) {
    OpenFile* f = file(handle);
    if (!f) return DosError::kInvalidHandle;
    if (f->access == kOpenRead) return DosError::kAccessDenied;
    if (f->device != DosDevice::kNone) return write_device(*f, buf, n);
    if (!f->buffered) {
        if (!f->text) return write_all(f->fd, buf, n);
        for (uint32_t i = 0; i < n; ++i) {
            static const uint8_t crlf[2] = {13, 10};
            const DosError e = buf[i] == 10 ? write_all(f->fd, crlf, 2) : write_all(f->fd, buf + i, 1);
            if (e != DosError::kNone) return e;
        }
        return DosError::kNone;
    }
    // Runs of bytes up to the next LF go in with one copy. The handle drains
    // at the same bytes as it would byte by byte (as soon as kGather bytes
    // wait), so a refused write loses the same data. Pending output is
    // always drained below kGather between calls.
    uint8_t* const out = f->gather.get();
    uint32_t i = 0;
    while (i < n) {
        // pending is below kGather here, so there is room for at least one byte. In text the run
        // may be 0, when the LF comes first.
        uint32_t run = std::min<uint32_t>(n - i, static_cast<uint32_t>(kGather - f->pending));
        if (f->text) {
            if (const void* lf = std::memchr(buf + i, 10, run)) {
                run = static_cast<uint32_t>(static_cast<const uint8_t*>(lf) - (buf + i));
            }
        }
        std::memcpy(out + f->pending, buf + i, run);
        f->pending += run;
        i += run;
        // From 4095 waiting bytes CR LF leads to 4097, exactly the size of gather, and the drain
        // below follows at once.
        if (i < n && f->pending < kGather && buf[i] == 10) {  // text handles only: the run stopped at the LF
            out[f->pending++] = 13;
            out[f->pending++] = 10;
            ++i;
        }
        if (f->pending >= kGather) {
            const DosError e = drain(*f);
            if (e != DosError::kNone) return e;
        }
    }
    // The age counts from the oldest waiting byte. Renewing it on each write would let a slow
    // trickle put off the write-behind until the buffer filled.
    if (f->pending > 0 && f->gathered_ms == 0) {
        f->gathered_ms = monotonic_ms();
        if (oldest_gathered_ms_ == 0) oldest_gathered_ms_ = f->gathered_ms;
    }
    // A failure seen while gathering is reported by the next write.
    return DosError::kNone;
}

DosError FileTable::read(int handle, uint8_t* buf, uint32_t n, uint32_t& got) {
    got = 0;
    OpenFile* f = file(handle);
    if (!f) return DosError::kInvalidHandle;
    if (f->access == kOpenWrite) return DosError::kAccessDenied;
    if (f->device != DosDevice::kNone) {
        got = devices_ && n > 0 ? static_cast<uint32_t>(devices_->read(f->device, buf, n)) : 0;
        return DosError::kNone;
    }
    const DosError pending = drain(*f);
    if (pending != DosError::kNone) return pending;
    if (f->reads_ahead) {
        while (got < n) {
            if (f->ahead_pos == f->ahead.size()) {
                // The buffer must be empty here, or bytes would arrive out of order. With 100 left
                // and 5000 asked for, the 100 are copied first and 4900 are read directly.
                if (n - got >= kGather) {
                    // A large read goes straight to the caller.
                    const ssize_t r = ::read(f->fd, buf + got, n - got);
                    if (r < 0 && errno == EINTR) continue;
                    if (r < 0) return got ? DosError::kNone : DosError::kReadFault;
                    got += static_cast<uint32_t>(r);
                    break;
                }
                // A fault after some bytes were delivered returns those as a success; only a read
                // that got none reports it.
                if (!refill(*f)) return got ? DosError::kNone : DosError::kReadFault;
                if (f->ahead.empty()) break;
            }
            const size_t take = std::min<size_t>(n - got, f->ahead.size() - f->ahead_pos);
            std::memcpy(buf + got, f->ahead.data() + f->ahead_pos, take);
            f->ahead_pos += take;
            got += static_cast<uint32_t>(take);
        }
        return DosError::kNone;
    }
    ssize_t r;
    do {
        r = ::read(f->fd, buf, n);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return DosError::kReadFault;
    got = static_cast<uint32_t>(r);
    if (!f->text) return DosError::kNone;
    // Text translation: CR LF reads as LF, and byte 26 ends the data (the
    // position is left on it).
    uint32_t out = 0;
    // The data is compacted in place, as out never passes i. If A, B, 26, C, D were read, the
    // offset goes back by 3, so the next read meets byte 26 again and returns nothing.
    for (uint32_t i = 0; i < got; ++i) {
        if (buf[i] == 26) {
            lseek(f->fd, -static_cast<off_t>(got - i), SEEK_CUR);
            break;
        }
        // pread leaves the offset alone, so an LF beyond the buffer stays for the next read. A CR
        // without LF is kept as data.
        if (buf[i] == 13) {
            uint8_t next = 0;
            if (i + 1 < got) next = buf[i + 1];
            else if (pread(f->fd, &next, 1, lseek(f->fd, 0, SEEK_CUR)) != 1) next = 0;
            if (next == 10) continue;
        }
        buf[out++] = buf[i];
    }
    got = out;
    return DosError::kNone;
}

// Pending output must land at the old position, and unread bytes must go back, so that kCurrent
// counts from what the program has read and not from where the read-ahead stopped.
DosError FileTable::seek(int handle, int64_t offset, SeekFrom from, uint32_t& position) {
    OpenFile* f = file(handle);
    if (!f) return DosError::kInvalidHandle;
    if (f->device != DosDevice::kNone) {  // a device has no position
        position = 0;
        return DosError::kNone;
    }
    const DosError pending = drain(*f);
    if (pending != DosError::kNone) return pending;
    give_back(*f);
    const int whence = from == SeekFrom::kStart ? SEEK_SET : from == SeekFrom::kCurrent ? SEEK_CUR : SEEK_END;
    const off_t at = lseek(f->fd, static_cast<off_t>(offset), whence);
    if (at < 0) return DosError::kSeekError;
    position = static_cast<uint32_t>(at);
    return DosError::kNone;
}

// As a seek by 0 this also drains output and discards the read-ahead.
DosError FileTable::tell(int handle, uint32_t& position) { return seek(handle, 0, SeekFrom::kCurrent, position); }

DosError FileTable::length(int handle, uint32_t& bytes) {
    OpenFile* f = file(handle);
    if (!f) return DosError::kInvalidHandle;
    if (f->device != DosDevice::kNone) {
        bytes = 0;
        return DosError::kNone;
    }
    const DosError pending = drain(*f);
    if (pending != DosError::kNone) return pending;
    struct stat st {};
    if (fstat(f->fd, &st) != 0) return DosError::kAccessDenied;
    // Sizes beyond 32 bits are reported as 0xFFFFFFFF.
    bytes = static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
    return DosError::kNone;
}

DosError FileTable::at_end(int handle, bool& end) {
    if (OpenFile* f = file(handle); f && f->device != DosDevice::kNone) {
        // Input may still come from the keyboard or a line; NUL has none.
        end = f->device == DosDevice::kNull || f->device == DosDevice::kAbsent;
        return DosError::kNone;
    }
    // Refilled bytes stay for the next read, whereas tell would throw them away.
    if (OpenFile* f = file(handle); f && f->reads_ahead) {
        if (f->ahead_pos == f->ahead.size() && !refill(*f)) return DosError::kReadFault;
        end = f->ahead_pos == f->ahead.size();
        return DosError::kNone;
    }
    uint32_t position = 0, bytes = 0;
    DosError e = tell(handle, position);
    if (e == DosError::kNone) e = length(handle, bytes);
    end = position >= bytes;
    return e;
}

// pread does not move the offset, so the program's position and its read-ahead stay intact. byte
// remains -1 for a device too.
DosError FileTable::byte_at(int handle, uint32_t position, int& byte) {
    byte = -1;
    OpenFile* f = file(handle);
    if (!f) return DosError::kInvalidHandle;
    if (f->device != DosDevice::kNone) return DosError::kNone;
    const DosError pending = drain(*f);
    if (pending != DosError::kNone) return pending;
    uint8_t b = 0;
    const int fd = f->access == kOpenWrite ? f->lock_fd : f->fd;
    const ssize_t r = pread(fd, &b, 1, static_cast<off_t>(position));
    if (r < 0) return DosError::kReadFault;
    if (r == 1) byte = b;
    return DosError::kNone;
}

DosError FileTable::lock(int handle, uint32_t offset, uint32_t length, bool unlock) {
    OpenFile* f = file(handle);
    if (!f) return DosError::kInvalidHandle;
    if (f->device != DosDevice::kNone) return DosError::kInvalidFunction;  // DOS locks only files
    const DosError pending = drain(*f);
    if (pending != DosError::kNone) return pending;
    // The sum is taken in 64 bits, so a region reaching past 0xFFFFFFFF does not wrap to a small
    // end.
    const uint64_t start = offset, end = uint64_t{offset} + length;
    if (unlock) {
        // DOS unlocks only a region exactly as it was locked.
        for (size_t i = 0; i < f->regions.size(); ++i) {
            if (f->regions[i] == std::make_pair(offset, length)) {
                const DosError e = lock_region(f->lock_fd, f->lock_writable, start, length, true);
                if (e == DosError::kNone) f->regions.erase(f->regions.begin() + static_cast<long>(i));
                return e;
            }
        }
        return DosError::kLockViolation;
    }
    // Host locks of one descriptor merge; DOS refuses a second lock over a
    // locked byte even through the same handle.
    for (const auto& [o, l] : f->regions) {
        // With offset 0, length 10 held, a lock at 5 is refused, but one at 10 passes because 10 <
        // 10 fails.
        if (length > 0 && l > 0 && start < uint64_t{o} + l && uint64_t{o} < end) return DosError::kLockViolation;
    }
    const DosError e = lock_region(f->lock_fd, f->lock_writable, start, length, false);
    if (e == DosError::kNone) f->regions.emplace_back(offset, length);
    return e;
}

}  // namespace vex::platform
