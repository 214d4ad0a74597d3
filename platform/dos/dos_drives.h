// The drive table: host folders as DOS drives, each drive's current
// directory, and the resolution of a program's path to a host path that
// never leaves its drive's folder.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_error.h"

namespace vex::platform {

struct Drive {
    std::string root;              // real host path of the drive's folder; empty: not mapped
    std::vector<std::string> cwd;  // host names of the current directory below the root
};

struct ResolvedPath {
    int drive = 0;                        // 0 = A:
    std::vector<std::string> components;  // host names below the drive root
    std::string host_path;                // real host path (the parent's, plus the new name)
    bool exists = false;                  // the path names an existing entry
    bool is_directory = false;
};

class DriveTable {
public:
    static constexpr int kDrives = 26;
    static constexpr int kDriveC = 2;

    // Maps `drive` to a host folder, which must exist. Resets its directory to the root.
    DosError map(int drive, const std::string& host_dir);
    void unmap(int drive);

    bool mapped(int drive) const { return drive >= 0 && drive < kDrives && !drives_[drive].root.empty(); }
    int current() const { return current_; }
    // Select disk: the current drive changes only to a mapped drive.
    void select(int drive);
    // Logical drives DOS reports on select disk: at least five (A: to E:),
    // more when a higher drive letter is mapped.
    int logical_drive_count() const;
    const Drive& drive(int d) const { return drives_[d]; }

    // Resolves a program's path (code page 437, either slash, drive letter
    // optional, "." and ".." allowed) inside its drive's folder. A missing
    // last component resolves to the name as spelled (exists = false); a
    // missing directory on the way is kPathNotFound.
    DosError resolve(std::string_view dos_path, ResolvedPath& out) const;

    DosError change_directory(std::string_view dos_path);

    // Current directory of drive `d` (0 = A:) the way DOS names it: DOS names
    // joined by backslashes, without the drive and the leading backslash.
    DosError current_directory(int d, std::string& out) const;

    // Host folder of a drive's current directory.
    std::string current_host_dir(int d) const;

    // True when `host_path` is the current directory of some drive or lies above one.
    bool holds_a_current_directory(const std::string& host_path) const;

private:
    std::array<Drive, kDrives> drives_{};
    int current_ = kDriveC;
};

// Joins a root and host name components into a host path.
std::string join_host_path(const std::string& root, const std::vector<std::string>& components);

}  // namespace vex::platform
