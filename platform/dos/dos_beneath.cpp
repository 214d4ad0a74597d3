/*
 * Opens host entries below a folder descriptor and refuses symbolic links on the way. open_beneath
 * adds the flags both routes share, then hands the path to openat2 in one call or to walk, which
 * goes down folder by folder. Both results pass through refuse_link, since a path-only open can
 * succeed on a link itself. probe_beneath_mode tells a caller which route to ask for.
 */
#include "platform/dos/dos_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/unique_fd.h"

namespace vex::platform {
namespace {

int call_openat2(int dir_fd, const char* path, int flags, mode_t mode) {
#ifdef SYS_openat2
    open_how how{};
    how.flags = static_cast<uint64_t>(flags);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(syscall(SYS_openat2, dir_fd, path, &how, sizeof how));
#else
    (void)dir_fd, (void)path, (void)flags, (void)mode;
    errno = ENOSYS;
    return -1;
#endif
}

// A descriptor opened with O_PATH | O_NOFOLLOW may be the link itself.
int refuse_link(int fd, int flags) {
    // With O_DIRECTORY the kernel has already refused a link, and without O_PATH the O_NOFOLLOW
    // open fails on one, so only the remaining case needs fstat.
    if (fd < 0 || !(flags & O_PATH) || (flags & O_DIRECTORY)) return fd;
    struct stat st {};
    if (fstat(fd, &st) == 0 && !S_ISLNK(st.st_mode)) return fd;
    ::close(fd);
    errno = ELOOP;
    return -1;
}

int walk(int dir_fd, const std::string& relative, int flags, mode_t mode) {
    UniqueFd held;
    int at = dir_fd;
    size_t start = 0;
    for (;;) {
        const size_t slash = relative.find('/', start);
        const std::string name = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!single_host_name(name)) {
            errno = ENOENT;
            return -1;
        }
        if (slash == std::string::npos) return ::openat(at, name.c_str(), flags, mode);
        const int next = ::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return -1;
        // The old folder is closed only after the next was opened from it; dir_fd stays the
        // caller's. For "A/B/C.TXT" A and B are opened as folders, then C.TXT with the caller's
        // flags.
        held.reset(next);
        at = next;
        start = slash + 1;
    }
}

}  // namespace

bool single_host_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

BeneathMode probe_beneath_mode() {
    const int fd = call_openat2(AT_FDCWD, ".", O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return BeneathMode::kWalk;
    ::close(fd);
    return BeneathMode::kOpenat2;
}

int open_beneath(int dir_fd, const std::string& relative, int flags, mode_t mode, BeneathMode how) {
    flags |= O_CLOEXEC | O_NOFOLLOW;
    const char* path = relative.empty() ? "." : relative.c_str();
    // walk would reject an empty name with ENOENT, so the folder itself is opened here as ".".
    if (relative.empty()) return refuse_link(::openat(dir_fd, path, flags, mode), flags);
    if (how == BeneathMode::kOpenat2) {
        const int fd = call_openat2(dir_fd, path, flags, mode);
        // Only ENOSYS leads on to the walk; another failure, such as a refused link, is final.
        if (fd >= 0 || errno != ENOSYS) return refuse_link(fd, flags);
    }
    return refuse_link(walk(dir_fd, relative, flags, mode), flags);
}

}  // namespace vex::platform
