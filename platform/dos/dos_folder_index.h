// The names of one host folder as DOS shows them, read from the folder's
// listing alone (no status call per entry), and a cache of them kept per
// folder. A folder's index is reused while the folder keeps its identity and
// its modification time to the nanosecond; any change of its entries
// changes that time, so the next look-up reads the folder again.
//
// Reading a folder gives the host names and a table of them by their letters
// in either case: enough for a name spelled in another case, the usual look-up.
// The DOS names (the 8.3 forms and aliases, which need the whole folder) are
// made the first time something asks for them: a search, an alias, the
// current directory's name. An index is used by one thread.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/dos_names.h"

namespace vex::platform {

struct FolderName {
    std::string_view host;  // the name on the host (UTF-8), NUL-terminated: it lies in its index
    DosName dos;            // upper-case 8.3 in code page 437: the plain form or a stable alias
    bool directory = false;
    bool regular = false;  // neither: a device, pipe or socket
};

// Entry numbers by a 32-bit hash of a name: open addressing, linear probing.
class NameSlots {
public:
    NameSlots() = default;
    NameSlots(const NameSlots&) = delete;  // its slots may be its own
    NameSlots& operator=(const NameSlots&) = delete;

    // The slots a table for `entries` entries takes.
    static size_t slots_for(size_t entries);
    void reset(size_t entries);
    // The same in `room` (slots_for(entries) slots, all zero), which the
    // caller keeps while the table is used.
    void reset(size_t entries, uint32_t* room);
    void insert(uint32_t hash, uint32_t entry);
    // Asks for the memory of the slot of `hash` ahead of a probe.
    void fetch(uint32_t hash) const {
        if (slots_) __builtin_prefetch(&slots_[hash & mask_]);
    }
    // Calls visit(entry) for every entry stored under a hash that shares its
    // slot chain with `hash`, until visit returns true.
    template <class Visit>
    void probe(uint32_t hash, Visit&& visit) const {
        if (!slots_) return;
        for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const uint32_t s = slots_[at];
            if (s == 0 || visit(s - 1)) return;
        }
    }

private:
    std::vector<uint32_t> own_;
    uint32_t* slots_ = nullptr;  // entry + 1; 0 is a free slot
    size_t mask_ = 0;
};

class FolderIndex {
public:
    FolderIndex() = default;
    FolderIndex(const FolderIndex&) = delete;  // its names point into its own store
    FolderIndex& operator=(const FolderIndex&) = delete;

    dev_t device = 0;
    ino_t inode = 0;
    timespec mtime{};

    // The entry a program's name component means (already free of trailing
    // blanks and a final dot): its DOS name or alias, else the host name in
    // another letter case (when several differ only in case: the one in
    // upper case, else the one in lower case, else the first by bytes).
    // nullptr: none. Only a component with a '~' (or a character beyond
    // ASCII) needs the DOS names made.
    const FolderName* find(std::string_view dos_component) const;
    // The entry of a host name, with its DOS name; nullptr when the listing
    // does not show it.
    const FolderName* find_host(const std::string& host) const;
    // Every entry with its DOS name, ordered by it; links are left out.
    size_t size() const { return names_.size(); }
    const FolderName& in_dos_order(size_t k) const {
        make_dos_names();
        return names_[k];
    }

    // Host names as read: the look-ups above are made from them. `entries`
    // is a guess of their number (room is kept for them, nothing more).
    void reserve(size_t entries) { names_.reserve(entries); }
    void add(std::string_view host, bool directory, bool regular);

private:
    // Makes the DOS names and lays the entries out in their order; entries
    // found before are then elsewhere (nothing keeps one across it).
    void make_dos_names() const;
    void index_hosts() const;
    const FolderName* find_folded(std::string_view host) const;
    const FolderName* find_dos(const std::string& dos) const;

    // The host names side by side, each with its NUL, in the order read, in
    // blocks that never move: one allocation for many names, not one a name.
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    size_t room_ = 0;
    size_t next_block_ = 4096;
    mutable std::vector<FolderName> names_;      // as read; in DOS order once named
    mutable std::vector<uint32_t> folded_hash_;  // per entry: hash of its host name in upper case
    mutable NameSlots by_folded_host_;
    mutable bool named_ = false;
    mutable bool hosts_indexed_ = false;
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
