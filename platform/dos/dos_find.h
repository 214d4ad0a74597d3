// Find first and find next: a directory search by wildcard pattern and
// attribute mask. The folder is opened and its names read once, on find
// first (its index is shared with the name look-ups while the folder is
// unchanged); each step examines only the entries whose name and type pass,
// through the folder's descriptor, so an entry that vanished meanwhile is
// skipped and a folder swapped for a link is not followed.
#pragma once
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_wildcard.h"

namespace vex::platform {

struct FindState {
    bool active = false;
    std::shared_ptr<const UniqueFd> folder;      // the folder searched
    std::shared_ptr<const FolderIndex> listing;  // its names when the search began
    int dots_left = 0;                           // "." and ".." still to offer
    size_t next = 0;                             // the next entry of the listing
    NamePattern pattern;
    uint8_t mask = 0;
};

struct FoundEntry {
    std::string name;  // DOS name, at most 12 characters
    uint8_t attr = 0;
    uint32_t size = 0;
    std::time_t mtime = 0;
};

// `pattern`: a path whose last component may hold wildcards.
DosError find_first(const DriveTable& drives, std::string_view pattern, uint8_t mask, FindState& state,
                    FoundEntry& found);
DosError find_next(FindState& state, FoundEntry& found);

}  // namespace vex::platform
