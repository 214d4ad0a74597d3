// The drive table: host folders as DOS drives, each drive's current
// directory, and the resolution of a program's path to an entry beneath its
// drive's folder. Every path is resolved from a descriptor of the drive's
// folder, one name at a time and never through a symbolic link; what the
// resolution finds is then acted on through the descriptor of its folder
// (openat, mkdirat, unlinkat), so a folder that another process swaps for a
// link meanwhile is never followed out of the drive.
#pragma once
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_beneath.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_folder_index.h"
#include "platform/dos/unique_fd.h"

namespace vex::platform {

struct Drive {
    std::string root;              // real host path of the drive's folder; empty: not mapped
    std::string given;             // the folder as it was named, made absolute word by word
    UniqueFd root_fd;              // the folder itself, opened once when mapped
    std::vector<std::string> cwd;  // host names of the current directory below the root
};

struct ResolvedPath {
    int drive = 0;                        // 0 = A:
    std::vector<std::string> components;  // host names below the drive root, the target's last
    // The folder that holds the target, and the target's host name in it
    // (for a new entry: the name as the program spelled it). At the drive's
    // root `name` is empty and `folder` is the root itself.
    UniqueFd folder;
    std::string name;
    bool exists = false;                  // the path names an existing entry
    bool is_directory = false;
    unsigned mode = 0;  // host mode of an existing entry
    // The host path, for messages and tests only: it is never opened.
    std::string shown_path;
};

class DriveTable {
public:
    static constexpr int kDrives = 26;
    static constexpr int kDriveC = 2;

    DriveTable() : beneath_(probe_beneath_mode()) {}

    // Maps `drive` to a host folder, which must exist. Resets its directory to the root.
    DosError map(int drive, const std::string& host_dir);
    void unmap(int drive);

    bool mapped(int drive) const { return drive >= 0 && drive < kDrives && drives_[drive].root_fd.valid(); }
    int current() const { return current_; }
    // Select disk: the current drive changes only to a mapped drive.
    void select(int drive);
    // Logical drives DOS reports on select disk: at least five (A: to E:),
    // more when a higher drive letter is mapped.
    int logical_drive_count() const;
    const Drive& drive(int d) const { return drives_[d]; }

    // Resolves a program's path (code page 437, either slash, drive letter
    // optional, "." and ".." allowed) beneath its drive's folder. A missing
    // last component resolves to the name as spelled (exists = false); a
    // missing directory on the way is kPathNotFound. An entry the listing
    // does not show (a link) in the last place is kAccessDenied: it is
    // neither opened nor replaced.
    DosError resolve(std::string_view dos_path, ResolvedPath& out) const;

    DosError change_directory(std::string_view dos_path);

    // Current directory of drive `d` (0 = A:) the way DOS names it: DOS names
    // joined by backslashes, without the drive and the leading backslash.
    DosError current_directory(int d, std::string& out) const;

    // A descriptor (O_PATH) of drive `d`'s current directory, opened beneath
    // the drive's folder; invalid when it is gone or has been replaced.
    UniqueFd open_current_folder(int d) const;

    // True when the folder with this identity is the current directory of
    // some drive or lies above one.
    bool holds_a_current_directory(dev_t device, ino_t inode) const;

    // The folder indexes: names, aliases and case-insensitive matches.
    FolderCache& folder_cache() const { return cache_; }

    // How names beneath a drive's folder are opened; tests switch to the
    // walk the kernels without openat2 get.
    BeneathMode beneath_mode() const { return beneath_; }
    void set_beneath_mode(BeneathMode mode) { beneath_ = mode; }

private:
    UniqueFd open_folder(int d, const std::vector<std::string>& components) const;

    std::array<Drive, kDrives> drives_{};
    int current_ = kDriveC;
    BeneathMode beneath_;
    mutable FolderCache cache_;  // a memo of the folders' names, refreshed on every change
};

// `path` made absolute against the current folder, "." and ".." taken by
// their words and repeated slashes dropped; no link is resolved.
std::string lexical_absolute_path(const std::string& path);

// Joins a root and host name components into a host path.
std::string join_host_path(const std::string& root, const std::vector<std::string>& components);

}  // namespace vex::platform
