// Opening host entries beneath a folder descriptor without ever following a
// symbolic link: the one door through which the DOS layer reaches a drive's
// files. A folder swapped for a link while a program runs is refused, not
// followed, because nothing is looked up again by a path string from the
// host's root.
#pragma once
#include <sys/types.h>

#include <string>

namespace vex::platform {

// How names beneath a folder are opened: the kernel's beneath-resolution
// (openat2) where it has it, else a walk of one name at a time from the
// folder, each step refusing links.
enum class BeneathMode { kOpenat2, kWalk };

// The best mode this kernel offers.
BeneathMode probe_beneath_mode();

// Opens `relative` (host names joined by '/', none of them "." or "..";
// empty: the folder itself) beneath `dir_fd` with `flags` (O_CLOEXEC and
// O_NOFOLLOW are added). A link anywhere on the way or at the end fails with
// ELOOP (or ENOTDIR where a folder was needed). Returns the descriptor or -1
// with errno set.
int open_beneath(int dir_fd, const std::string& relative, int flags, mode_t mode, BeneathMode how);

// True when `name` may stand as one component below a folder: not empty,
// no '/', not "." or "..".
bool single_host_name(const std::string& name);

}  // namespace vex::platform
