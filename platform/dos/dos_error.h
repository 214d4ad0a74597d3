// Error codes of the DOS services, as the interrupt 21h functions return them.
#pragma once
#include <cstdint>

namespace vex::platform {

enum class DosError : uint16_t {
    kNone = 0,
    kInvalidFunction = 1,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kInvalidAccess = 12,
    kInvalidDrive = 15,
    kCurrentDirectory = 16,  // the directory to remove is a current directory
    kNoMoreFiles = 18,
    kSeekError = 25,
    kWriteFault = 29,
    kReadFault = 30,
    kSharingViolation = 32,
    kLockViolation = 33,
    kDiskFull = 39,
    kFileExists = 80,
};

// Maps a host errno of a failed file operation to the DOS code a program sees.
DosError dos_error_from_errno(int err);

}  // namespace vex::platform
