// DOS share modes and region locks on host locks. Every open file holds
// open-file-description locks on a few marker bytes far beyond any DOS file
// offset: one byte says "opened for reading", one "for writing", one "denies
// reading", one "denies writing". An open checks the markers of every other
// open of the file (in this process or another one) under a gate lock, so
// two runtimes on one file see each other's share modes. Region locks are
// plain exclusive locks on the data bytes.
#pragma once
#include <cstdint>

#include "platform/dos/dos_error.h"

namespace vex::platform {

enum : uint8_t {
    kShareCompatibility = 0x00,
    kShareDenyReadWrite = 0x10,
    kShareDenyWrite = 0x20,
    kShareDenyRead = 0x30,
    kShareDenyNone = 0x40,
};

// Checks the share mode against the other opens of the file behind
// `lock_fd` and, when compatible, records this open's markers on it.
// `lock_writable`: lock_fd is open for writing (needed for the gate).
DosError claim_share(int lock_fd, bool lock_writable, bool reads, bool writes, uint8_t share_mode);

// Region lock (unlock = false) or unlock of `length` bytes at `offset`.
DosError lock_region(int lock_fd, bool lock_writable, uint64_t offset, uint64_t length, bool unlock);

}  // namespace vex::platform
