#include "platform/dos/dos_drives.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dos/dos_names.h"

namespace vex::platform {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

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

bool real_path(const std::string& path, std::string& out) {
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf)) return false;
    out = buf;
    return true;
}

// A name a new entry may get: no wildcards, no drive colon, no control bytes.
bool creatable_name(std::string_view name) {
    for (char ch : name) {
        const auto c = static_cast<uint8_t>(ch);
        if (c < 32 || c == '*' || c == '?' || c == ':' || c == '<' || c == '>' || c == '|' || c == '"') return false;
    }
    return name != "." && name != "..";
}

}  // namespace

std::string join_host_path(const std::string& root, const std::vector<std::string>& components) {
    std::string path = root;
    for (const std::string& c : components) {
        if (path.empty() || path.back() != '/') path.push_back('/');
        path += c;
    }
    return path;
}

DosError DriveTable::map(int drive, const std::string& host_dir) {
    if (drive < 0 || drive >= kDrives) return DosError::kInvalidDrive;
    std::string real;
    struct stat st {};
    if (!real_path(host_dir, real) || stat(real.c_str(), &st) != 0) return DosError::kPathNotFound;
    if (!S_ISDIR(st.st_mode)) return DosError::kPathNotFound;
    drives_[drive].root = real;
    drives_[drive].cwd.clear();
    return DosError::kNone;
}

void DriveTable::unmap(int drive) {
    if (drive >= 0 && drive < kDrives) drives_[drive] = Drive{};
}

void DriveTable::select(int drive) {
    if (mapped(drive)) current_ = drive;
}

int DriveTable::logical_drive_count() const {
    int count = 5;
    for (int d = 0; d < kDrives; ++d) {
        if (mapped(d) && d + 1 > count) count = d + 1;
    }
    return count;
}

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
    if (!dos_path.empty() && is_separator(dos_path[0])) out.components.clear();
    else out.components = drive.cwd;

    const std::vector<std::string_view> parts = split_path(dos_path);
    std::vector<DirEntry> entries;
    bool last_is_new = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        const bool last = i + 1 == parts.size();
        if (part == ".") continue;
        if (part == "..") {
            if (!out.components.empty()) out.components.pop_back();
            continue;
        }
        const std::string dir = join_host_path(drive.root, out.components);
        const DosError listed = list_directory(dir, drive.root, false, entries);
        if (listed != DosError::kNone) return DosError::kPathNotFound;
        const DirEntry* e = find_entry(entries, part);
        if (e && !last && !(e->attr & kAttrDirectory)) return DosError::kPathNotFound;
        if (!e) {
            if (!last) return DosError::kPathNotFound;
            // DOS drops trailing blanks and a final dot: "NAME." is NAME.
            std::string_view name = part;
            while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
            if (name.size() > 1 && name.back() == '.') name.remove_suffix(1);
            if (name.empty() || !creatable_name(name)) return DosError::kPathNotFound;
            out.components.push_back(cp437_name_to_host(name));
            last_is_new = true;
            break;
        }
        out.components.push_back(e->host);
    }

    // Links inside the drive are followed; the real path must stay inside.
    if (last_is_new) {
        std::vector<std::string> parent(out.components.begin(), out.components.end() - 1);
        std::string real_parent;
        if (!real_path(join_host_path(drive.root, parent), real_parent) || !path_inside(real_parent, drive.root)) {
            return DosError::kPathNotFound;
        }
        out.host_path = join_host_path(real_parent, {out.components.back()});
        struct stat st {};
        // Something the listing does not show (a link leading out, say) is
        // in the way: it is neither opened nor replaced.
        if (lstat(out.host_path.c_str(), &st) == 0) return DosError::kAccessDenied;
        return DosError::kNone;
    }
    std::string real;
    if (!real_path(join_host_path(drive.root, out.components), real) || !path_inside(real, drive.root)) {
        return DosError::kPathNotFound;
    }
    struct stat st {};
    if (stat(real.c_str(), &st) != 0) return DosError::kPathNotFound;
    out.host_path = real;
    out.exists = true;
    out.is_directory = S_ISDIR(st.st_mode);
    return DosError::kNone;
}

DosError DriveTable::change_directory(std::string_view dos_path) {
    ResolvedPath r;
    if (dos_path.empty()) return DosError::kPathNotFound;
    const DosError e = resolve(dos_path, r);
    if (e != DosError::kNone) return e == DosError::kInvalidDrive ? e : DosError::kPathNotFound;
    if (!r.exists || !r.is_directory) return DosError::kPathNotFound;
    drives_[r.drive].cwd = r.components;
    return DosError::kNone;
}

DosError DriveTable::current_directory(int d, std::string& out) const {
    out.clear();
    if (!mapped(d)) return DosError::kInvalidDrive;
    const Drive& drive = drives_[d];
    std::vector<std::string> walked;
    std::vector<DirEntry> entries;
    for (const std::string& host : drive.cwd) {
        std::string name;
        if (list_directory(join_host_path(drive.root, walked), drive.root, false, entries) == DosError::kNone) {
            for (const DirEntry& e : entries) {
                if (e.host == host) name = e.dos;
            }
        }
        if (name.empty()) {
            name = plain_dos_name(host);
            if (name.empty()) name = short_alias(host, 1);
        }
        if (!out.empty()) out.push_back('\\');
        out += name;
        walked.push_back(host);
    }
    return DosError::kNone;
}

std::string DriveTable::current_host_dir(int d) const {
    if (!mapped(d)) return {};
    return join_host_path(drives_[d].root, drives_[d].cwd);
}

bool DriveTable::holds_a_current_directory(const std::string& host_path) const {
    for (int d = 0; d < kDrives; ++d) {
        if (!mapped(d)) continue;
        std::string real;
        if (!real_path(current_host_dir(d), real)) continue;
        if (path_inside(real, host_path)) return true;
    }
    return false;
}

}  // namespace vex::platform
