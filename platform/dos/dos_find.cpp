#include "platform/dos/dos_find.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/dos/dos_names.h"

namespace vex::platform {
namespace {

constexpr size_t kFetchAhead = 8;

// DOS returns hidden, system and directory entries only when the mask asks
// for them; read-only and archive entries always. A mask of exactly the
// volume bit asks for the volume label alone, which host folders do not have.
bool mask_admits(uint8_t mask, uint8_t attr) {
    if (mask == kAttrVolume) return false;
    return (attr & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~mask) == 0;
}

// The attributes the listing alone tells: all but read-only.
uint8_t listed_attributes(const FolderName& n) {
    return dos_attributes(n.host, n.directory ? S_IFDIR | 0200 : n.regular ? S_IFREG | 0200 : S_IFIFO | 0200);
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
    auto folder = std::make_shared<UniqueFd>(
        dir.name.empty()
            ? std::move(dir.folder)
            : UniqueFd(open_beneath(dir.folder.get(), dir.name, O_PATH | O_DIRECTORY, 0, drives.beneath_mode())));
    if (!folder->valid()) return DosError::kPathNotFound;
    state.listing = drives.folder_cache().get(folder->get());
    if (!state.listing) return DosError::kPathNotFound;
    state.folder = std::move(folder);
    state.active = true;
    state.dots_left = dir.components.empty() ? 0 : 2;
    state.pattern = parse_name_pattern(std::string(name_part));
    state.mask = mask;
    return find_next(state, found);
}

DosError find_next(FindState& state, FoundEntry& found) {
    if (!state.active) return DosError::kNoMoreFiles;
    while (state.dots_left > 0) {
        const char* dots = state.dots_left-- == 2 ? "." : "..";
        if (!mask_admits(state.mask, kAttrDirectory) || !pattern_matches(state.pattern, dots)) continue;
        found = FoundEntry{};
        found.name = dots;
        found.attr = kAttrDirectory;
        return DosError::kNone;
    }
    const FolderIndex& listing = *state.listing;
    while (state.next < listing.size()) {
        // The host names lie in the order the folder was read, not in this
        // one: fetching a few ahead hides their scattered places.
        if (state.next + kFetchAhead < listing.size()) {
            __builtin_prefetch(listing.in_dos_order(state.next + kFetchAhead).host.data());
        }
        const FolderName& n = listing.in_dos_order(state.next++);
        if (!mask_admits(state.mask, listed_attributes(n)) || !pattern_matches(state.pattern, n.dos)) continue;
        // Only a match is examined: its read-only bit, size and time.
        struct stat st {};
        if (fstatat(state.folder->get(), n.host.data(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)) {
            continue;  // gone, or replaced by a link, since the listing
        }
        const uint8_t attr = dos_attributes(n.host, st.st_mode);
        if (!mask_admits(state.mask, attr)) continue;
        found.name = n.dos;
        found.attr = attr;
        found.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
        found.mtime = st.st_mtime;
        return DosError::kNone;
    }
    state.active = false;
    state.listing.reset();
    state.folder.reset();
    return DosError::kNoMoreFiles;
}

}  // namespace vex::platform
