/*
 * Passes directory queries and file reads to the machine's DOS and folds its error codes into
 * false or -1.
 */
#include "runtime/functions/dos_access.h"

#include "runtime/core/runtime.h"

namespace vex::functions {

bool drive_current_directory(const Runtime& rt, int drive, std::string& path) {
    // An empty drive argument arrives here as 0 - 64 = -64.
    if (drive < 0) return false;
    return rt.machine.dos.get_current_directory(drive, path) == platform::DosError::kNone;
}

std::string current_directory_text(const Runtime& rt) { return rt.machine.dos.current_directory_text(); }

int32_t read_file_start(Runtime& rt, std::string_view dos_name, uint8_t* buf, uint32_t n) {
    const size_t nul = dos_name.find('\0');
    if (nul != std::string_view::npos) dos_name = dos_name.substr(0, nul);
    platform::Dos& dos = rt.machine.dos;
    int handle = -1;
    if (dos.open(dos_name, platform::kOpenRead | platform::kOpenBinary, platform::kShareCompatibility, handle) !=
        platform::DosError::kNone) {
        return -1;
    }
    uint32_t total = 0;
    // A read may deliver less than asked, so it repeats until n bytes, an error or an empty read.
    // An error midway still returns the bytes read so far.
    while (total < n) {
        uint32_t got = 0;
        if (dos.files.read(handle, buf + total, n - total, got) != platform::DosError::kNone || got == 0) break;
        total += got;
    }
    dos.files.close(handle);
    return static_cast<int32_t>(total);
}

}  // namespace vex::functions
