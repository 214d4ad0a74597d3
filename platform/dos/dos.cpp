#include "platform/dos/dos.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dos/dos_command.h"
#include "platform/dos/dos_wildcard.h"

namespace vex::platform {

Dos::Dos() {
    char here[PATH_MAX];
    drives.map(DriveTable::kDriveC, getcwd(here, sizeof here) ? here : "/");
}

bool Dos::configure(const DosOptions& options, std::string& problem) {
    for (int d = 0; d < DriveTable::kDrives; ++d) {
        if (options.drive_dirs[d].empty()) continue;
        if (drives.map(d, options.drive_dirs[d]) != DosError::kNone) {
            problem = std::string("drive ") + static_cast<char>('A' + d) + ": folder " + options.drive_dirs[d] +
                      " is not a folder";
            return false;
        }
    }
    shell_enabled = !options.no_shell;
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
    if (e != DosError::kNone) return e == DosError::kInvalidDrive ? DosError::kPathNotFound : e;
    if (r.exists && r.is_directory) return DosError::kAccessDenied;
    return files.open(r.host_path, r.exists, flags, share_mode, handle);
}

DosError Dos::make_directory(std::string_view path) {
    if (device_named(path) != DosDevice::kNone) return DosError::kAccessDenied;
    ResolvedPath r;
    const DosError e = drives.resolve(path, r);
    if (e != DosError::kNone) return e == DosError::kAccessDenied ? e : DosError::kPathNotFound;
    if (r.exists) return DosError::kAccessDenied;
    if (::mkdir(r.host_path.c_str(), 0777) != 0) return dos_error_from_errno(errno);
    return DosError::kNone;
}

DosError Dos::remove_directory(std::string_view path) {
    if (device_named(path) != DosDevice::kNone) return DosError::kPathNotFound;
    ResolvedPath r;
    const DosError e = drives.resolve(path, r);
    if (e != DosError::kNone) return DosError::kPathNotFound;
    if (!r.exists || !r.is_directory) return DosError::kPathNotFound;
    if (r.components.empty() || drives.holds_a_current_directory(r.host_path)) return DosError::kCurrentDirectory;
    if (::rmdir(r.host_path.c_str()) != 0) return DosError::kAccessDenied;
    return DosError::kNone;
}

DosError Dos::delete_file(std::string_view path) {
    const size_t cut = path.find_last_of("\\/:");
    if (has_wildcards(cut == std::string_view::npos ? path : path.substr(cut + 1))) return DosError::kFileNotFound;
    if (device_named(path) != DosDevice::kNone) return DosError::kAccessDenied;
    ResolvedPath r;
    const DosError e = drives.resolve(path, r);
    if (e != DosError::kNone) return e == DosError::kInvalidDrive ? DosError::kPathNotFound : e;
    if (!r.exists) return DosError::kFileNotFound;
    struct stat st {};
    if (lstat(r.host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return DosError::kAccessDenied;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return DosError::kAccessDenied;  // read-only
    if (::unlink(r.host_path.c_str()) != 0) return dos_error_from_errno(errno);
    return DosError::kNone;
}

int Dos::select_disk(int drive) {
    drives.select(drive);
    return drives.logical_drive_count();
}

DosError Dos::get_current_directory(int number, std::string& out) const {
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
    if (!shell_enabled || line.size() > kMaxCommandLine) return false;
    CommandSpec spec;
    spec.line = std::string(line);
    spec.host_dir = drives.current_host_dir(drives.current());
    if (const char* comspec = std::getenv("COMSPEC"); comspec && *comspec) spec.interpreter = comspec;
    return platform::run_command(spec, output, break_signal);
}

}  // namespace vex::platform
