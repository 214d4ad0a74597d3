#include "platform/dos/dos_find.h"

#include <sys/stat.h>

#include <vector>

#include "platform/dos/dos_names.h"

namespace vex::platform {
namespace {

// When the folder last changed (names added, removed or renamed), in
// nanoseconds; -1 when it cannot be read, which makes every step list it.
int64_t folder_change_ns(const std::string& host_dir) {
    struct stat st {};
    if (::stat(host_dir.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// DOS returns hidden, system and directory entries only when the mask asks
// for them; read-only and archive entries always. A mask of exactly the
// volume bit asks for the volume label alone, which host folders do not have.
bool mask_admits(uint8_t mask, uint8_t attr) {
    if (mask == kAttrVolume) return false;
    return (attr & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~mask) == 0;
}

}  // namespace

DosError find_first(const DriveTable& drives, std::string_view pattern, uint8_t mask, FindState& state,
                    FoundEntry& found) {
    state = FindState{};
    size_t cut = pattern.find_last_of("\\/");
    if (cut == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':') cut = 1;
    const std::string_view dir_part = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
    const std::string_view name_part = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    if (name_part.empty()) return DosError::kNoMoreFiles;

    ResolvedPath dir;
    const std::string dir_path = dir_part.empty() ? std::string(".") : std::string(dir_part) + ".";
    const DosError e = drives.resolve(dir_path, dir);
    if (e != DosError::kNone || !dir.exists || !dir.is_directory) return DosError::kPathNotFound;
    state.active = true;
    state.host_dir = dir.host_path;
    state.confine_root = drives.drive(dir.drive).root;
    state.with_dots = !dir.components.empty();
    state.pattern = parse_name_pattern(std::string(name_part));
    state.mask = mask;
    return find_next(state, found);
}

DosError find_next(FindState& state, FoundEntry& found) {
    if (!state.active) return DosError::kNoMoreFiles;
    std::vector<DirEntry>& entries = state.listing;
    const int64_t changed = folder_change_ns(state.host_dir);
    size_t i = 0;
    if (changed >= 0 && changed == state.listed_change_ns) {
        i = state.next;
    } else {
        entries.clear();
        if (list_directory(state.host_dir, state.confine_root, state.with_dots, entries) != DosError::kNone) {
            state.active = false;
            return DosError::kNoMoreFiles;
        }
        state.listed_change_ns = changed;
    }
    // The listing is ordered ".", "..", then by name; resume after the last one.
    if (i == 0 && !state.last.empty()) {
        const auto after = [&](const DirEntry& e) {
            const bool e_dots = e.dos == "." || e.dos == "..";
            const bool l_dots = state.last == "." || state.last == "..";
            if (e_dots != l_dots) return e_dots ? false : true;
            return e.dos > state.last;
        };
        while (i < entries.size() && !after(entries[i])) ++i;
    }
    for (; i < entries.size(); ++i) {
        const DirEntry& e = entries[i];
        if (!mask_admits(state.mask, e.attr) || !pattern_matches(state.pattern, e.dos)) continue;
        state.last = e.dos;
        state.next = i + 1;
        found.name = e.dos;
        found.attr = e.attr;
        found.size = e.size;
        found.mtime = e.mtime;
        return DosError::kNone;
    }
    state.active = false;
    return DosError::kNoMoreFiles;
}

}  // namespace vex::platform
