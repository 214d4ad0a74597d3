/*
 * Folds host error numbers into the few DOS codes through one switch; a number not listed, 0
 * included, becomes kAccessDenied, so call it only after a failure.
 */
#include "platform/dos/dos_error.h"

#include <cerrno>

namespace vex::platform {

DosError dos_error_from_errno(int err) {
    switch (err) {
    case ENOENT: return DosError::kFileNotFound;
    case ENOTDIR: return DosError::kPathNotFound;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ELOOP: case ETXTBSY: case EBUSY:
        return DosError::kAccessDenied;
    case EEXIST: return DosError::kFileExists;
    case EMFILE: case ENFILE: return DosError::kTooManyOpenFiles;
    case ENOSPC: case EDQUOT: case EFBIG: return DosError::kDiskFull;
    // On Linux EWOULDBLOCK is the same number, so it lands here too.
    case EAGAIN: return DosError::kLockViolation;
    case EINVAL: return DosError::kInvalidAccess;
    default: return DosError::kAccessDenied;
    }
}

}  // namespace vex::platform
