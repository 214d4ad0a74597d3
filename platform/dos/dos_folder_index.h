// The names of one host folder as DOS shows them, read from the folder's
// listing alone (no status call per entry), and a cache of them kept per
// folder. A folder's index is reused while the folder keeps its identity and
// its modification time to the nanosecond; any change of its entries
// changes that time, so the next look-up reads the folder again.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vex::platform {

struct FolderName {
    std::string host;  // the name on the host (UTF-8)
    std::string dos;   // upper-case 8.3 in code page 437: the plain form or a stable alias
    bool directory = false;
    bool regular = false;  // neither: a device, pipe or socket
};

struct FolderIndex {
    dev_t device = 0;
    ino_t inode = 0;
    timespec mtime{};
    std::vector<FolderName> names;  // ordered by DOS name; links are left out

    // The entry a program's name component means (already free of trailing
    // blanks and a final dot): its DOS name or alias, else the host name in
    // another letter case. nullptr: none.
    const FolderName* find(std::string_view dos_component) const;
    // The entry of a host name, nullptr when the listing does not show it.
    const FolderName* find_host(const std::string& host) const;

    std::unordered_map<std::string, uint32_t> by_dos;
    std::unordered_map<std::string, uint32_t> by_upper_host;  // first in DOS order
    std::unordered_map<std::string, uint32_t> by_host;
};

// Reads the folder behind `dir_fd` (any descriptor of it, O_PATH will do)
// and names its entries. Null when it cannot be read.
std::shared_ptr<const FolderIndex> read_folder_index(int dir_fd);

class FolderCache {
public:
    // The index of the folder behind `dir_fd`: the cached one while the
    // folder is unchanged, else read again. Null when it cannot be read.
    std::shared_ptr<const FolderIndex> get(int dir_fd);

    size_t reads() const { return reads_; }  // folder listings made, for the benchmark

private:
    struct Held {
        std::shared_ptr<const FolderIndex> index;
        bool settled = false;  // read well after its last change
        uint64_t used = 0;
    };
    static constexpr size_t kFolders = 16;
    std::map<std::pair<dev_t, ino_t>, Held> held_;
    uint64_t clock_ = 0;
    size_t reads_ = 0;
};

}  // namespace vex::platform
