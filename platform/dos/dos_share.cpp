/*
 * Keeps DOS share modes and region locks as byte locks on the host file, so the kernel holds all
 * the state and nothing is remembered here. An open goes through claim_share once: it takes the
 * gate, looks for conflicting markers, records its own and lets the gate go. Closing the last
 * descriptor of that open drops its markers with it. Region locks use the same descriptor but the
 * data bytes themselves.
 */
#include "platform/dos/dos_share.h"

#include <fcntl.h>

#include <cerrno>

namespace vex::platform {
namespace {

// Far beyond the 4 GB + 4 GB that a DOS region lock can reach.
constexpr off_t kMarkerBase = off_t{1} << 40;
constexpr off_t kGate = kMarkerBase;
constexpr off_t kReads = kMarkerBase + 1;
constexpr off_t kWrites = kMarkerBase + 2;
constexpr off_t kDeniesRead = kMarkerBase + 3;
constexpr off_t kDeniesWrite = kMarkerBase + 4;

int set_lock(int fd, short type, off_t start, off_t len, bool wait) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    // The open-file-description lock commands require a zero here and fail otherwise.
    fl.l_pid = 0;
    return fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
}

// True when an open other than this one holds a marker byte.
bool held_elsewhere(int fd, off_t marker) {
    struct flock fl {};
    // Asking about a write lock finds shared locks as well as exclusive ones. Locks of this same
    // open never conflict with it, so its own markers do not count.
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = marker;
    fl.l_len = 1;
    fl.l_pid = 0;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

}  // namespace

DosError claim_share(int fd, bool lock_writable, bool reads, bool writes, uint8_t share_mode) {
    bool deny_read = false, deny_write = false;
    switch (share_mode & 0x70) {
    case kShareCompatibility: case kShareDenyNone: break;
    case kShareDenyReadWrite: deny_read = deny_write = true; break;
    case kShareDenyWrite: deny_write = true; break;
    case kShareDenyRead: deny_read = true; break;
    default: return DosError::kInvalidAccess;
    }
    const bool gated = lock_writable;
    if (gated) {
        // Checking and marking must be one step: without the gate, two opens could both find no
        // marker and then both record conflicting ones. A wait broken by a signal starts again.
        while (set_lock(fd, F_WRLCK, kGate, 1, true) != 0) {
            if (errno != EINTR) return DosError::kSharingViolation;
        }
    }
    DosError result = DosError::kNone;
    // Conflicts are tested both ways: what this open does against what others deny, and what it
    // denies against what others already do. An open that denies writing fails while another holds
    // the writing marker.
    if ((reads && held_elsewhere(fd, kDeniesRead)) || (writes && held_elsewhere(fd, kDeniesWrite)) ||
        (deny_read && held_elsewhere(fd, kReads)) || (deny_write && held_elsewhere(fd, kWrites))) {
        result = DosError::kSharingViolation;
    } else {
        // Shared locks need a descriptor open for reading; a write-only one
        // (a file we may not read) cannot record markers and only checks.
        const struct { bool on; off_t at; } marks[] = {
            {reads, kReads}, {writes, kWrites}, {deny_read, kDeniesRead}, {deny_write, kDeniesWrite}};
        for (const auto& m : marks) {
            if (m.on) set_lock(fd, F_RDLCK, m.at, 1, false);
        }
    }
    if (gated) set_lock(fd, F_UNLCK, kGate, 1, false);
    return result;
}

DosError lock_region(int fd, bool lock_writable, uint64_t offset, uint64_t length, bool unlock) {
    // To fcntl a length of 0 means everything from the offset on, which would take in the marker
    // bytes too.
    if (length == 0) return DosError::kNone;
    // A write lock needs a descriptor open for writing, so a read-only one asks for a shared lock.
    const short type = unlock ? F_UNLCK : (lock_writable ? F_WRLCK : F_RDLCK);
    if (set_lock(fd, type, static_cast<off_t>(offset), static_cast<off_t>(length), false) != 0) {
        return DosError::kLockViolation;
    }
    return DosError::kNone;
}

}  // namespace vex::platform
