/*
 * Carries out DOS calls on files, folders and drives using the host's own. For a path,
 * drives.resolve yields an open folder descriptor and a name, and the host call then works
 * relative to that descriptor instead of looking the whole path up again. Host failures are turned
 * into DOS error codes on the way out. `drives` holds the mappings and current directories, and
 * `files` opens the handles programs use.
 */
#include "platform/dos/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dos/dos_command.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_wildcard.h"

namespace vex::platform {

Dos::Dos() {
    char here[PATH_MAX];
    // When the host's current folder cannot be read, drive C falls back to the host's root.
    drives.map(DriveTable::kDriveC, getcwd(here, sizeof here) ? here : "/");
}

bool Dos::configure(const DosOptions& options, std::string& problem) {
    for (int d = 0; d < DriveTable::kDrives; ++d) {
        // An empty entry leaves that drive as it is. When a later folder fails, drives already
        // mapped stay mapped, while the shell and text line settings are not yet changed.
        if (options.drive_dirs[d].empty()) continue;
        if (drives.map(d, options.drive_dirs[d]) != DosError::kNone) {
            problem = std::string("drive ") + static_cast<char>('A' + d) + ": folder " + options.drive_dirs[d] +
                      " is not a folder";
            return false;
        }
    }
    shell_enabled = !options.no_shell;
    text_lines = options.text_lines;
    return true;
}

DosError Dos::open(std::string_view path, uint16_t flags, uint8_t share_mode, int& handle) {
    handle = -1;
    // A device name wins over the folders: no host file of that name is
    // opened or created.
    if (const DosDevice device = device_named(path); device != DosDevice::kNone) {
        return files.open_device(device, flags, handle);
    }
    ResolvedPath r;
    const DosError e = drives.resolve(path, r);
    // A bad drive letter is reported as a path not found; other errors pass through unchanged.
    if (e != DosError::kNone) return e == DosError::kInvalidDrive ? DosError::kPathNotFound : e;
    if (r.exists && r.is_directory) return DosError::kAccessDenied;
    return files.open(r.folder.get(), r.name, r.exists, flags, share_mode, handle);
}

DosError Dos::open_for_reading(std::string_view path, UniqueFd& fd) {
    // Emptied first, so that after an error the caller holds no descriptor from an earlier call.
    fd.reset();
    ResolvedPath r;
    const DosError e = drives.resolve(path, r);
    if (e != DosError::kNone) return e == DosError::kInvalidDrive ? DosError::kPathNotFound : e;
    if (!r.exists) return DosError::kFileNotFound;
    if (r.is_directory) return DosError::kAccessDenied;
    // Never a device or pipe, whose open or read could wait for ever.
    UniqueFd opened(open_beneath(r.folder.get(), r.name, O_RDONLY | O_NONBLOCK, 0, drives.beneath_mode()));
    if (!opened.valid()) return dos_error_from_errno(errno);
    struct stat st {};
    // The type is checked on the open descriptor, not the name, so it describes the very file that
    // will be read.
    if (fstat(opened.get(), &st) != 0 || !S_ISREG(st.st_mode)) return DosError::kAccessDenied;
    // O_NONBLOCK was needed only for the open itself; the caller gets an ordinary blocking
    // descriptor.
    fcntl(opened.get(), F_SETFL, fcntl(opened.get(), F_GETFL) & ~O_NONBLOCK);
    fd = std::move(opened);
    return DosError::kNone;
}

int Dos::open_host_file_for_append(const std::string& host_path) const {
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
    // Compared by its words, not resolved: a folder on its way that a
    // program has swapped for a link must not carry it off the drive.
    const std::string where = lexical_absolute_path(host_path);
    int best = -1;
    size_t best_length = 0;
    std::string relative;
    for (int d = 0; d < DriveTable::kDrives; ++d) {
        if (!drives.mapped(d)) continue;
        // The comparison is by text, so a path may match either spelling of the drive's folder.
        for (const std::string& root : {drives.drive(d).root, drives.drive(d).given}) {
            // A root of "/" counts as length 0 so that its slash serves as the separator:
            // "/log.txt" leaves "log.txt".
            const size_t n = root == "/" ? 0 : root.size();
            // The slash after the prefix must match too, or /home/dos would claim
            // /home/dosbox/log.
            const bool beneath = where.size() > n + 1 && where.compare(0, n, root, 0, n) == 0 && where[n] == '/';
            // The longest match wins: with drives at /home and /home/games, /home/games/log
            // belongs to the second, as "log". On a tie the earlier drive stays.
            if (beneath && (best < 0 || n > best_length)) {
                best = d;
                best_length = n;
                relative = where.substr(n + 1);
            }
        }
    }
    // A path under no mapped drive is opened directly, by the name as given.
    if (best < 0) return ::open(host_path.c_str(), kFlags, 0666);
    return open_beneath(drives.drive(best).root_fd.get(), relative, kFlags, 0666, drives.beneath_mode());
}

DosError Dos::make_directory(std::string_view path) {
    if (device_named(path) != DosDevice::kNone) return DosError::kAccessDenied;
    ResolvedPath r;
    const DosError e = drives.resolve(path, r);
    if (e != DosError::kNone) return e == DosError::kAccessDenied ? e : DosError::kPathNotFound;
    if (r.exists || r.name.empty()) return DosError::kAccessDenied;
    if (::mkdirat(r.folder.get(), r.name.c_str(), 0777) != 0) return dos_error_from_errno(errno);
    return DosError::kNone;
}

DosError Dos::remove_directory(std::string_view path) {
    if (device_named(path) != DosDevice::kNone) return DosError::kPathNotFound;
    ResolvedPath r;
    const DosError e = drives.resolve(path, r);
    if (e != DosError::kNone) return DosError::kPathNotFound;
    if (!r.exists || !r.is_directory) return DosError::kPathNotFound;
    if (r.name.empty()) return DosError::kCurrentDirectory;
    struct stat st {};
    // Links are not followed, so a link to a folder is refused here even if the path resolved as a
    // directory.
    if (fstatat(r.folder.get(), r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
        return DosError::kPathNotFound;
    }
    // The host would remove an empty folder that is still in use as a current directory. Device
    // and inode identify it however its path is spelled.
    if (drives.holds_a_current_directory(st.st_dev, st.st_ino)) return DosError::kCurrentDirectory;
    if (::unlinkat(r.folder.get(), r.name.c_str(), AT_REMOVEDIR) != 0) return DosError::kAccessDenied;
    return DosError::kNone;
}

DosError Dos::delete_file(std::string_view path) {
    // Only the part after the last separator or colon is searched for wildcards; without one, the
    // whole path is.
    const size_t cut = path.find_last_of("\\/:");
    if (has_wildcards(cut == std::string_view::npos ? path : path.substr(cut + 1))) return DosError::kFileNotFound;
    if (device_named(path) != DosDevice::kNone) return DosError::kAccessDenied;
    ResolvedPath r;
    const DosError e = drives.resolve(path, r);
    if (e != DosError::kNone) return e == DosError::kInvalidDrive ? DosError::kPathNotFound : e;
    if (!r.exists) return DosError::kFileNotFound;
    struct stat st {};
    if (fstatat(r.folder.get(), r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
        return DosError::kAccessDenied;
    }
    // The host's unlink goes by the folder's permissions, not the file's, so a read-only file has
    // to be refused here.
    if (dos_attributes(r.name, st.st_mode) & kAttrReadOnly) return DosError::kAccessDenied;
    if (::unlinkat(r.folder.get(), r.name.c_str(), 0) != 0) return dos_error_from_errno(errno);
    return DosError::kNone;
}

int Dos::select_disk(int drive) {
    drives.select(drive);
    return drives.logical_drive_count();
}

DosError Dos::get_current_directory(int number, std::string& out) const {
    // 0 means the current drive and 1 is A, so 3 becomes index 2, drive C.
    const int d = number == 0 ? drives.current() : number - 1;
    if (d < 0 || d >= DriveTable::kDrives) {
        out.clear();
        return DosError::kInvalidDrive;
    }
    return drives.current_directory(d, out);
}

std::string Dos::current_directory_text() const {
    std::string path;
    drives.current_directory(drives.current(), path);
    return std::string(1, static_cast<char>('A' + drives.current())) + ":\\" + path;
}

bool Dos::run_command(std::string_view line, const std::function<void(std::string_view)>& output,
                      const std::atomic<int>* break_signal) {
    // A disabled shell or an overlong line is refused before anything is started.
    if (!shell_enabled || line.size() > kMaxCommandLine) return false;
    CommandSpec spec;
    spec.line = std::string(line);
    // The child changes into this descriptor: the folder as resolved now,
    // not a path looked up again after a swap.
    const UniqueFd folder = drives.open_current_folder(drives.current());
    if (!folder.valid()) return false;
    // The spec holds just the number; `folder` must stay alive until run_command returns, or the
    // descriptor would be closed too early.
    spec.folder_fd = folder.get();
    // An empty COMSPEC is treated like a missing one and leaves the spec's default interpreter.
    if (const char* comspec = std::getenv("COMSPEC"); comspec && *comspec) spec.interpreter = comspec;
    return platform::run_command(spec, output, break_signal);
}

}  // namespace vex::platform
