/*
 * Turns DOS paths into an open host folder plus a host name within it, and keeps a root descriptor
 * and a current directory for each mapped drive. resolve starts at the root or the current
 * directory and goes down one component at a time, holding a descriptor of the folder reached; it
 * tries a few spellings of a name before it asks the cached folder index. Current directories are
 * stored as lists of host names, not as descriptors, so they are opened afresh from the root when
 * needed and may be gone by then. change_directory stores only what resolve has found to be a
 * folder.
 */
#include "platform/dos/dos_drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dos/dos_names.h"

namespace vex::platform {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Empty parts are dropped, so "\A\\B\" gives A and B. The views point into the caller's text and
// must not outlive it.
std::vector<std::string_view> split_path(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || is_separator(path[i])) {
            if (i > start) parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// A name a new entry may get: no wildcards, no drive colon, no control bytes.
bool creatable_name(std::string_view name) {
    for (char ch : name) {
        const auto c = static_cast<uint8_t>(ch);
        if (c < 32 || c == '*' || c == '?' || c == ':' || c == '<' || c == '>' || c == '|' || c == '"') return false;
    }
    return name != "." && name != "..";
}

// DOS drops trailing blanks and a final dot: "NAME." is NAME.
std::string_view without_trailing_dot(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.size() > 1 && name.back() == '.') name.remove_suffix(1);
    return name;
}

// Changes only A to Z, so the bytes of a multi-byte UTF-8 character stay intact.
std::string ascii_lower(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

// The spellings of a host name tried one by one before the folder's names
// are read: as given, in upper case (as DOS programs write names), in lower
// case (as files copied from Linux are named). Their order is the order in
// which host names that differ only in case own a DOS name.
std::vector<std::string> spellings(const std::string& host) {
    // "Data" gives Data, DATA, data; "DATA" gives DATA, data; "123" just itself. Leaving out
    // repeats saves a system call for each.
    std::vector<std::string> out{host};
    std::string upper = dos_upper(host);
    std::string lower = ascii_lower(host);
    if (upper != host) out.push_back(std::move(upper));
    if (lower != host && lower != out.back()) out.push_back(std::move(lower));
    return out;
}

std::string join_relative(const std::vector<std::string>& components, size_t count) {
    std::string path;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) path.push_back('/');
        path += components[i];
    }
    return path;
}

}  // namespace

// The check for a final '/' keeps a root of "/" from producing "//NAME".
std::string join_host_path(const std::string& root, const std::vector<std::string>& components) {
    std::string path = root;
    for (const std::string& c : components) {
        if (path.empty() || path.back() != '/') path.push_back('/');
        path += c;
    }
    return path;
}

// Works on the text alone and leaves links unresolved, unlike realpath. With the host in /home/u,
// "a/../b" gives /home/u/b, and a ".." at the root is dropped.
std::string lexical_absolute_path(const std::string& path) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char here[PATH_MAX];
        full = std::string(getcwd(here, sizeof here) ? here : "/") + "/" + full;
    }
    std::vector<std::string_view> words;
    // The words are views into full, so it must not change from here on.
    const std::string_view all = full;
    for (size_t start = 0; start <= all.size();) {
        size_t end = all.find('/', start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view w = all.substr(start, end - start);
        start = end + 1;
        if (w.empty() || w == ".") continue;
        if (w == "..") {
            if (!words.empty()) words.pop_back();
            continue;
        }
        words.push_back(w);
    }
    std::string out;
    for (std::string_view w : words) out.append("/").append(w);
    return out.empty() ? "/" : out;
}

DosError DriveTable::map(int drive, const std::string& host_dir) {
    if (drive < 0 || drive >= kDrives) return DosError::kInvalidDrive;
    char real[PATH_MAX];
    if (!realpath(host_dir.c_str(), real)) return DosError::kPathNotFound;
    UniqueFd fd(::open(real, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return DosError::kPathNotFound;
    // The slot is touched only once the folder has been resolved and opened, so a failed map
    // leaves the earlier mapping in place. The current directory is cleared because its names
    // belonged to the old root.
    drives_[drive].root = real;
    drives_[drive].given = lexical_absolute_path(host_dir);
    drives_[drive].root_fd = std::move(fd);
    drives_[drive].cwd.clear();
    return DosError::kNone;
}

void DriveTable::unmap(int drive) {
    // current_ is left alone: if this was the selected drive, paths without a letter fail with
    // kInvalidDrive until another is selected or the drive is mapped again.
    if (drive >= 0 && drive < kDrives) drives_[drive] = Drive{};
}

void DriveTable::select(int drive) {
    // An unmapped drive is ignored without an error, and the selection stays as it was.
    if (mapped(drive)) current_ = drive;
}

// At least 5 (A: to E:), else up to the highest mapped letter, gaps included: with H: (7) mapped
// the count is 8.
int DriveTable::logical_drive_count() const {
    int count = 5;
    for (int d = 0; d < kDrives; ++d) {
        if (mapped(d) && d + 1 > count) count = d + 1;
    }
    return count;
}

// Starts from the root each time. With no components it yields a new descriptor of the root, so
// the caller can own and close it without harming root_fd. An invalid result means a folder on the
// way is missing or has become a link.
UniqueFd DriveTable::open_folder(int d, const std::vector<std::string>& components) const {
    for (const std::string& c : components) {
        if (!single_host_name(c)) return UniqueFd();
    }
    return UniqueFd(open_beneath(drives_[d].root_fd.get(), join_relative(components, components.size()),
                                 O_PATH | O_DIRECTORY, 0, beneath_));
}

// On success folder and name say where the entry is or would be, and exists tells which. A missing
// last component is thus no error, while a missing folder on the way is.
DosError DriveTable::resolve(std::string_view dos_path, ResolvedPath& out) const {
    out = ResolvedPath{};
    int d = current_;
    if (dos_path.size() >= 2 && dos_path[1] == ':') {
        const char letter = dos_path[0];
        if (letter >= 'a' && letter <= 'z') d = letter - 'a';
        else if (letter >= 'A' && letter <= 'Z') d = letter - 'A';
        else return DosError::kInvalidDrive;
        dos_path.remove_prefix(2);
    }
    if (!mapped(d)) return DosError::kInvalidDrive;
    const Drive& drive = drives_[d];
    out.drive = d;
    // A drive letter does not make a path absolute: "C:FOO" starts in the current directory of C:,
    // "C:\FOO" at its root.
    if (!dos_path.empty() && is_separator(dos_path[0])) out.components.clear();
    else out.components = drive.cwd;

    // `at` is the folder reached so far; held owns it below the root.
    UniqueFd held = open_folder(d, out.components);
    if (!held.valid()) return DosError::kPathNotFound;

    const std::vector<std::string_view> parts = split_path(dos_path);
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        const bool last = i + 1 == parts.size();
        if (part == ".") continue;
        if (part == "..") {
            if (out.components.empty()) continue;
            out.components.pop_back();
            // The parent is reached again by its names from the root, not through the host's "..",
            // which could lead elsewhere if the folder had been moved. At the root ".." has no
            // effect.
            held = open_folder(d, out.components);
            if (!held.valid()) return DosError::kPathNotFound;
            continue;
        }
        const std::string_view name = without_trailing_dot(part);
        if (name.empty() || name.find_first_of("*?") != std::string_view::npos) return DosError::kPathNotFound;
        std::string host = cp437_name_to_host(name);
        // The name goes to fstatat below, which does not confine a path, so it must be a single
        // component.
        if (!single_host_name(host)) return DosError::kPathNotFound;
        // The common spellings first, one call each; then the folder's names
        // in any case or by alias, and only the match is examined. A folder
        // of any size costs the same while a spelling finds the entry.
        const std::vector<std::string> tries = spellings(host);
        if (!last) {
            int next = -1;
            for (size_t t = 0; t < tries.size() && next < 0; ++t) {
                next = open_beneath(held.get(), tries[t], O_PATH | O_DIRECTORY, 0, beneath_);
                if (next >= 0) host = tries[t];
                else if (t == 0 && errno != ENOENT) return DosError::kPathNotFound;
            }
            if (next < 0) {
                // Reached when no spelling opened a folder, as for a host folder "MyData" asked
                // for as MYDATA, or for an alias.
                const auto index = cache_.get(held.get());
                const FolderName* e = index ? index->find(name) : nullptr;
                if (e && e->directory) {
                    host = e->host;
                    // The index may be older than the disk, so the match is opened and checked
                    // like the others.
                    next = open_beneath(held.get(), host, O_PATH | O_DIRECTORY, 0, beneath_);
                }
            }
            if (next < 0) return DosError::kPathNotFound;
            held.reset(next);
            // The host's own spelling is stored, not the program's, so later opens by components
            // need no search.
            out.components.push_back(std::move(host));
            continue;
        }

        struct stat st {};
        bool found = fstatat(held.get(), host.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (found && S_ISLNK(st.st_mode)) return DosError::kAccessDenied;  // as spelled: neither followed nor replaced
        // Only "no such entry" allows the search to go on; with another error it is unknown
        // whether the name is taken.
        if (!found && errno != ENOENT) return DosError::kPathNotFound;
        for (size_t t = 1; t < tries.size() && !found; ++t) {
            // A link met under another spelling is passed over, unlike one under the name as
            // given, which is refused above.
            found = fstatat(held.get(), tries[t].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode);
            if (found) host = tries[t];
        }
        if (!found) {
            const auto index = cache_.get(held.get());
            if (const FolderName* e = index ? index->find(name) : nullptr) {
                found = fstatat(held.get(), e->host.data(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode);
                if (found) host = e->host;
            }
        }
        // An entry already there may have a name that could not be created from DOS; the test
        // applies only to new ones. host still holds the program's spelling, which a new entry
        // would get.
        if (!found && !creatable_name(name)) return DosError::kPathNotFound;
        out.exists = found;
        out.is_directory = found && S_ISDIR(st.st_mode);
        out.mode = found ? st.st_mode : 0;
        out.folder = std::move(held);
        // Copied before the next line moves host away.
        out.name = host;
        out.components.push_back(std::move(host));
        out.shown_path = join_host_path(drive.root, out.components);
        return DosError::kNone;
    }

    // The path ends in a folder reached by "." or "..", or is the root.
    out.exists = true;
    out.is_directory = true;
    out.mode = S_IFDIR;
    out.shown_path = join_host_path(drive.root, out.components);
    // The root has no parent within the drive, so folder is the root itself and name stays empty.
    if (out.components.empty()) {
        out.folder = std::move(held);
        return DosError::kNone;
    }
    std::vector<std::string> parent(out.components.begin(), out.components.end() - 1);
    // Opens the parent so that folder and name mean the same as for an ordinary path: "\A\B\."
    // gives folder A and name B. The entry is then examined again, as it may have changed since it
    // was walked through.
    out.folder = open_folder(d, parent);
    out.name = out.components.back();
    struct stat st {};
    if (!out.folder.valid() || fstatat(out.folder.get(), out.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(st.st_mode)) {
        return DosError::kPathNotFound;
    }
    out.mode = st.st_mode;
    return DosError::kNone;
}

DosError DriveTable::change_directory(std::string_view dos_path) {
    ResolvedPath r;
    // resolve would take an empty path as the current directory, so it is refused beforehand.
    if (dos_path.empty()) return DosError::kPathNotFound;
    const DosError e = resolve(dos_path, r);
    // Failures other than a bad drive, such as the access error for a link, are reported as a path
    // not found.
    if (e != DosError::kNone) return e == DosError::kInvalidDrive ? e : DosError::kPathNotFound;
    if (!r.exists || !r.is_directory) return DosError::kPathNotFound;
    // Sets the directory of the drive the path names and does not select that drive.
    drives_[r.drive].cwd = r.components;
    return DosError::kNone;
}

// Rebuilds the DOS text from the stored host names, looking each up in its folder's index for the
// name DOS shows. This succeeds even when a folder has vanished; its name is then derived from the
// host name alone.
DosError DriveTable::current_directory(int d, std::string& out) const {
    out.clear();
    if (!mapped(d)) return DosError::kInvalidDrive;
    const Drive& drive = drives_[d];
    UniqueFd held;
    int at = drive.root_fd.get();
    for (const std::string& host : drive.cwd) {
        std::string name;
        if (at >= 0) {
            const auto index = cache_.get(at);
            if (const FolderName* e = index ? index->find_host(host) : nullptr) name = e->dos;
            // The index of the folder had to be read first, since reset closes it. After a failed
            // open, at is -1 and the remaining names skip the lookup.
            held.reset(single_host_name(host) ? open_beneath(at, host, O_PATH | O_DIRECTORY, 0, beneath_) : -1);
            at = held.get();
        }
        if (name.empty()) {
            name = plain_dos_name(host);
            // Used when the host name has no plain DOS form and no index entry supplied one.
            if (name.empty()) name = short_alias(host, 0);
        }
        if (!out.empty()) out.push_back('\\');
        out += name;
    }
    return DosError::kNone;
}

UniqueFd DriveTable::open_current_folder(int d) const {
    if (!mapped(d)) return UniqueFd();
    return open_folder(d, drives_[d].cwd);
}

// Compares device and inode, so the spelling of a path does not matter. Folders above a current
// directory count too: with A\B current, the root, A and B all match.
bool DriveTable::holds_a_current_directory(dev_t device, ino_t inode) const {
    for (int d = 0; d < kDrives; ++d) {
        if (!mapped(d)) continue;
        UniqueFd held;
        int at = drives_[d].root_fd.get();
        for (size_t i = 0;; ++i) {
            struct stat st {};
            if (fstat(at, &st) == 0 && st.st_dev == device && st.st_ino == inode) return true;
            // The test comes after the comparison, so the last folder is compared as well before
            // the loop ends.
            if (i == drives_[d].cwd.size()) break;
            const std::string& host = drives_[d].cwd[i];
            held.reset(single_host_name(host) ? open_beneath(at, host, O_PATH | O_DIRECTORY, 0, beneath_) : -1);
            // If a folder can no longer be opened, those below it cannot be reached, and the next
            // drive is tried.
            if (!held.valid()) break;
            at = held.get();
        }
    }
    return false;
}

}  // namespace vex::platform
