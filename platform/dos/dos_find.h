// Find first and find next: a directory search by wildcard pattern and
// attribute mask. The directory is read again on every step where it
// changed, so entries that appear or vanish meanwhile are seen; the search goes on after the
// name it returned last, in the listing's stable order.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include <vector>

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_wildcard.h"

namespace vex::platform {

struct FindState {
    bool active = false;
    std::string host_dir;
    std::string confine_root;
    bool with_dots = false;
    NamePattern pattern;
    uint8_t mask = 0;
    std::string last;  // DOS name returned last
    // The listing of the last step and the folder's change time then: while
    // the folder is unchanged the next step goes on in it, so a search over
    // thousands of names reads the folder once, not once a name.
    std::vector<DirEntry> listing;
    int64_t listed_change_ns = -1;
    size_t next = 0;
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
