#include "platform/dos/dos_folder_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/dos/dos_names.h"
#include "platform/dos/unique_fd.h"

namespace vex::platform {
namespace {

// How many entries ahead a walk in scattered order asks for the memory it
// will need: enough to cover a fetch from main memory.
constexpr uint32_t kFetchAhead = 8;

// How long after its last change a folder's index is not trusted: a second
// change within the file system's clock tick could leave the same time.
// File systems that keep whole seconds get a longer wait.
constexpr int64_t kSettleNanos = 20'000'000;
constexpr int64_t kSettleNanosCoarse = 2'000'000'000;

int64_t nanos(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// Host names are read in blocks of this size: a large folder takes few calls.
constexpr size_t kListingBytes = 128 * 1024;
constexpr size_t kListingBytesLeast = 4096;
// Host names are kept in blocks of up to this size.
constexpr size_t kStoreBlock = 256 * 1024;

// FNV-1a, over the bytes with ASCII letters in upper case.
uint32_t folded_hash(std::string_view s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ upper(static_cast<uint8_t>(c))) * 16777619u;
    return h;
}

uint64_t wide_hash(std::string_view s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
    return h;
}

bool same_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper(static_cast<uint8_t>(a[i])) != upper(static_cast<uint8_t>(b[i]))) return false;
    }
    return true;
}

// Among host names that differ only in case, which one a DOS name means:
// the one in upper case, then the one in lower case (the spellings a look-up
// tries first), then the first by bytes.
int case_rank(std::string_view host) {
    bool lower = false, upper = false;
    for (char c : host) {
        lower |= c >= 'a' && c <= 'z';
        upper |= c >= 'A' && c <= 'Z';
    }
    return !lower ? 0 : !upper ? 1 : 2;
}

bool owns_before(std::string_view a, std::string_view b) {
    const int ra = case_rank(a), rb = case_rank(b);
    return ra != rb ? ra < rb : a < b;
}

// Fewer items than this are sorted by comparison.
constexpr size_t kRadixFrom = 256;

// The key in two halves, so that an item takes twelve bytes, not sixteen.
struct Keyed {
    uint32_t high, low, entry;
    uint64_t key() const { return static_cast<uint64_t>(high) << 32 | low; }
    uint32_t digit(int shift) const { return ((shift < 32 ? low : high) >> (shift & 31)) & 0xFFFF; }
};

// A stable sort by the 64-bit key, sixteen bits at a time from the lowest,
// between `items` and `other` (`counts`: 65 536 of them, from kRadixFrom
// items on); a digit that every
// key shares costs one counting pass and no move. Folders of thousands of
// names sort several times faster than with comparisons. Returns the one of
// the two that holds the result.
Keyed* sort_by_key(Keyed* items, Keyed* other, uint32_t* counts, size_t n) {
    if (n < kRadixFrom) {
        std::stable_sort(items, items + n, [](const Keyed& a, const Keyed& b) { return a.key() < b.key(); });
        return items;
    }
    for (int shift = 0; shift < 64; shift += 16) {
        std::fill(counts, counts + (1 << 16), 0);
        for (size_t i = 0; i < n; ++i) ++counts[items[i].digit(shift)];
        if (counts[items[0].digit(shift)] == n) continue;
        uint32_t at = 0;
        for (size_t d = 0; d < (1 << 16); ++d) {
            const uint32_t c = counts[d];
            counts[d] = at;
            at += c;
        }
        for (size_t i = 0; i < n; ++i) other[counts[items[i].digit(shift)]++] = items[i];
        std::swap(items, other);
    }
    return items;
}

// Scratch memory of one naming, handed out in turn as arrays of zeros; each
// step takes its arrays from the start again, so that the steps share the
// same pages: a large folder needs megabytes of it, and on some hosts a
// fresh page costs more than the work done in it.
class Scratch {
public:
    explicit Scratch(size_t bytes) : bytes_(new std::byte[bytes]) {}
    static size_t bytes_for(size_t n, size_t size) { return (n * size + 7) / 8 * 8; }
    template <class T>
    T* take(size_t n) {
        T* at = reinterpret_cast<T*>(bytes_.get() + used_);
        std::uninitialized_value_construct_n(at, n);
        used_ += bytes_for(n, sizeof(T));
        return at;
    }
    void restart() { used_ = 0; }

private:
    std::unique_ptr<std::byte[]> bytes_;  // new[] aligns it for any of the arrays
    size_t used_ = 0;
};

}  // namespace

size_t NameSlots::slots_for(size_t entries) {
    size_t size = 16;
    while (size < entries * 2) size *= 2;
    return size;
}

void NameSlots::reset(size_t entries) {
    own_.assign(slots_for(entries), 0);
    slots_ = own_.data();
    mask_ = own_.size() - 1;
}

void NameSlots::reset(size_t entries, uint32_t* room) {
    own_ = {};
    slots_ = room;
    mask_ = slots_for(entries) - 1;
}

void NameSlots::insert(uint32_t hash, uint32_t entry) {
    size_t at = hash & mask_;
    while (slots_[at] != 0) at = (at + 1) & mask_;
    slots_[at] = entry + 1;
}

void FolderIndex::add(std::string_view host, bool directory, bool regular) {
    if (room_ < host.size() + 1) {
        // The blocks grow to their full size: a small folder takes little.
        const size_t size = std::max(next_block_, host.size() + 1);
        next_block_ = std::min(next_block_ * 2, kStoreBlock);
        blocks_.emplace_back(new char[size]);
        free_ = blocks_.back().get();
        room_ = size;
    }
    std::memcpy(free_, host.data(), host.size());
    free_[host.size()] = '\0';
    FolderName& n = names_.emplace_back();
    n.host = std::string_view(free_, host.size());
    n.directory = directory;
    n.regular = regular;
    free_ += host.size() + 1;
    room_ -= host.size() + 1;
}

// The table by host name is made when a look-up first needs it, and again
// after the entries moved: a search alone never needs it.
void FolderIndex::index_hosts() const {
    if (hosts_indexed_) return;
    hosts_indexed_ = true;
    folded_hash_.resize(names_.size());
    by_folded_host_.reset(names_.size());
    for (uint32_t i = 0; i < names_.size(); ++i) {
        folded_hash_[i] = folded_hash(names_[i].host);
        by_folded_host_.insert(folded_hash_[i], i);
    }
}

const FolderName* FolderIndex::find_folded(std::string_view host) const {
    index_hosts();
    const uint32_t h = folded_hash(host);
    const FolderName* best = nullptr;
    by_folded_host_.probe(h, [&](uint32_t i) {
        const FolderName& n = names_[i];
        if (folded_hash_[i] == h && same_folded(n.host, host) && (!best || owns_before(n.host, best->host))) {
            best = &n;
        }
        return false;
    });
    return best;
}

const FolderName* FolderIndex::find_dos(const std::string& dos) const {
    if (dos.size() > DosName::kMost) return nullptr;
    const DosName wanted(dos);
    const auto at = std::lower_bound(names_.begin(), names_.end(), wanted,
                                     [](const FolderName& n, const DosName& d) { return n.dos < d; });
    return at != names_.end() && at->dos == wanted ? &*at : nullptr;
}

const FolderName* FolderIndex::find(std::string_view dos_component) const {
    if (dos_component.empty() || dos_component.find_first_of("*?") != std::string_view::npos) return nullptr;
    // DOS names are the plain 8.3 forms, which the host name in another
    // case finds as well (its owner, see case_rank, is found first), and the
    // aliases, which all hold a '~'. A name with a character beyond ASCII
    // may reach its host name only through its DOS form (several host
    // characters can share one byte).
    const bool needs_dos_names =
        named_ || dos_component.find('~') != std::string_view::npos ||
        std::any_of(dos_component.begin(), dos_component.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
    if (needs_dos_names) {
        make_dos_names();
        if (const FolderName* n = find_dos(dos_upper(dos_component))) return n;
    }
    return find_folded(cp437_name_to_host(dos_component));
}

const FolderName* FolderIndex::find_host(const std::string& host) const {
    make_dos_names();
    index_hosts();
    const uint32_t h = folded_hash(host);
    const FolderName* found = nullptr;
    by_folded_host_.probe(h, [&](uint32_t i) {
        if (folded_hash_[i] == h && names_[i].host == host) found = &names_[i];
        return found != nullptr;
    });
    return found;
}

// Names that fit 8.3 keep their upper-case form unless two host names share
// it; then one keeps it (see case_rank) and the others get aliases. A name
// keeps its first alias candidate unless a name that fits 8.3 has it or
// another name's first candidate is the same; of those, the first by a hash
// of the host name keeps it and the others take, in that order, the next
// candidates nobody holds. So an alias stays while no name comes that
// competes for it, whatever else the folder holds.
void FolderIndex::make_dos_names() const {
    if (named_) return;
    named_ = true;
    const uint32_t count = static_cast<uint32_t>(names_.size());
    const size_t naming_bytes = 2 * Scratch::bytes_for(count, sizeof(uint32_t)) + 2 * Scratch::bytes_for(count, 1) +
                                Scratch::bytes_for(NameSlots::slots_for(count), sizeof(uint32_t));
    const size_t count_bytes = count >= kRadixFrom ? (1 << 16) * sizeof(uint32_t) : 0;
    const size_t ordering_bytes = 2 * Scratch::bytes_for(count, sizeof(Keyed)) + count_bytes;
    Scratch scratch(std::max(naming_bytes, ordering_bytes));
    // The hash of each DOS name given so far, while they are given.
    uint32_t* const dos_hash = scratch.take<uint32_t>(count);
    NameSlots taken;
    taken.reset(count, scratch.take<uint32_t>(NameSlots::slots_for(count)));

    // The owner of each plain form, among the host names having it.
    for (uint32_t i = 0; i < count; ++i) {
        FolderName& n = names_[i];
        n.dos = plain_dos_form(n.host);
        if (n.dos.empty()) continue;
        const uint32_t h = n.dos.hash();
        bool owner = true;
        taken.probe(h, [&](uint32_t j) {
            if (dos_hash[j] != h || !(names_[j].dos == n.dos)) return false;
            if (owns_before(n.host, names_[j].host)) {
                names_[j].dos = DosName();  // it gets an alias below; its slot stays, matching nothing
            } else {
                owner = false;
            }
            return true;
        });
        if (owner) {
            dos_hash[i] = h;
            taken.insert(h, i);
        } else {
            n.dos = DosName();
        }
    }

    // Each name's first alias candidate, made in the order the names were
    // read (their bytes lie in that order in memory). All are made first, so
    // that the table's slot for each is fetched a few names ahead of its
    // probe; then each is held where nobody holds it yet.
    uint8_t* const needs_alias = scratch.take<uint8_t>(count);
    uint32_t* const first_hash = scratch.take<uint32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!names_[i].dos.empty()) continue;
        needs_alias[i] = 1;
        names_[i].dos = short_alias_form(names_[i].host, 0);
        first_hash[i] = names_[i].dos.hash();
    }
    std::vector<uint32_t> contested;
    std::vector<DosName> contested_first;
    uint8_t* const holds_first = scratch.take<uint8_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (i + kFetchAhead < count && needs_alias[i + kFetchAhead]) taken.fetch(first_hash[i + kFetchAhead]);
        if (!needs_alias[i]) continue;
        const uint32_t h = first_hash[i];
        const DosName alias = names_[i].dos;
        int64_t holder = -1;
        // A name after this one holds only its candidate, not a place yet.
        taken.probe(h, [&](uint32_t j) {
            if (dos_hash[j] == h && (j < i || !needs_alias[j]) && names_[j].dos == alias) holder = j;
            return holder >= 0;
        });
        if (holder < 0) {
            dos_hash[i] = h;
            holds_first[i] = 1;
            taken.insert(h, i);
            continue;
        }
        if (holds_first[holder]) {
            // The holder competes too; it keeps the candidate in the table
            // for now, so that a third name with it competes as well.
            const auto j = static_cast<uint32_t>(holder);
            holds_first[j] = 0;
            contested.push_back(j);
            contested_first.push_back(names_[j].dos);
        }
        contested.push_back(i);
        contested_first.push_back(alias);
        names_[i].dos = DosName();
    }
    for (const uint32_t i : contested) names_[i].dos = DosName();  // their slots stay, matching nothing
    std::vector<std::pair<uint64_t, uint32_t>> order_of_contest(contested.size());
    for (uint32_t k = 0; k < contested.size(); ++k) order_of_contest[k] = {wide_hash(names_[contested[k]].host), k};
    std::sort(order_of_contest.begin(), order_of_contest.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return names_[contested[a.second]].host < names_[contested[b.second]].host;
    });
    for (const auto& [unused, k] : order_of_contest) {
        const uint32_t i = contested[k];
        DosName alias = contested_first[k];
        for (unsigned attempt = 1;; ++attempt) {
            const uint32_t h = alias.hash();
            bool in_use = false;
            taken.probe(h, [&](uint32_t j) {
                in_use = dos_hash[j] == h && names_[j].dos == alias;
                return in_use;
            });
            if (!in_use) {
                names_[i].dos = alias;
                dos_hash[i] = h;
                taken.insert(h, i);
                break;
            }
            alias = short_alias_form(names_[i].host, attempt);
        }
    }

    // Ordered by DOS name: first by the leading eight bytes as one number,
    // then the names that share them by the rest. The naming is done with
    // its scratch memory, so the ordering has it.
    scratch.restart();
    Keyed* order = scratch.take<Keyed>(count);
    Keyed* const other = scratch.take<Keyed>(count);
    uint32_t* const counts = scratch.take<uint32_t>(count_bytes / sizeof(uint32_t));
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t leading = names_[i].dos.leading();
        order[i] = {static_cast<uint32_t>(leading >> 32), static_cast<uint32_t>(leading), i};
    }
    order = sort_by_key(order, other, counts, count);
    for (size_t run = 0; run < count;) {
        size_t end = run + 1;
        while (end < count && order[end].key() == order[run].key()) ++end;
        if (end - run > 1) {
            std::sort(order + run, order + end, [&](const Keyed& a, const Keyed& b) {
                return names_[a.entry].dos.trailing() < names_[b.entry].dos.trailing();
            });
        }
        run = end;
    }
    // The entries are then laid out in that order, in place, one cycle of
    // the permutation after another: a search walks the folder in DOS order.
    // Their host names stay where they were read.
    constexpr uint32_t kPlaced = UINT32_MAX;
    for (uint32_t k = 0; k < count; ++k) {
        if (order[k].entry == kPlaced) continue;
        const FolderName first = names_[k];
        for (uint32_t at = k;;) {
            const uint32_t from = order[at].entry;
            order[at].entry = kPlaced;
            if (from == k) {
                names_[at] = first;
                break;
            }
            names_[at] = names_[from];
            at = from;
        }
    }
    hosts_indexed_ = false;
}

std::shared_ptr<const FolderIndex> read_folder_index(int dir_fd) {
    auto index = std::make_shared<FolderIndex>();
    struct stat st {};
    if (fstat(dir_fd, &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    index->device = st.st_dev;
    index->inode = st.st_ino;
    index->mtime = st.st_mtim;
    // A folder's size on the host grows with its entries (some bytes each on
    // every common file system): room for that many is kept, which costs
    // nothing where it is not used.
    index->reserve(static_cast<size_t>(std::clamp<off_t>(st.st_size / 16, 16, 1 << 20)));
    const UniqueFd list(::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!list.valid()) return nullptr;
    // A small folder takes a small buffer: one of the full size would be
    // mapped and unmapped again at each reading.
    const size_t buffer_bytes = std::clamp<size_t>(static_cast<size_t>(st.st_size), kListingBytesLeast, kListingBytes);
    const std::unique_ptr<char[]> buffer(new char[buffer_bytes]);
    for (;;) {
        const ssize_t got = getdents64(list.get(), buffer.get(), buffer_bytes);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(buffer.get() + at);
            at += d->d_reclen;
            const char* host = d->d_name;
            if (host[0] == '.' && (host[1] == 0 || (host[1] == '.' && host[2] == 0))) continue;
            unsigned char type = d->d_type;
            if (type == DT_UNKNOWN) {  // some file systems leave the type to a status call
                struct stat es {};
                if (fstatat(list.get(), host, &es, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISDIR(es.st_mode)   ? DT_DIR
                       : S_ISREG(es.st_mode) ? DT_REG
                       : S_ISLNK(es.st_mode) ? DT_LNK
                                             : DT_FIFO;
            }
            // Links are never followed, so they are not shown either.
            if (type == DT_LNK) continue;
            index->add(host, type == DT_DIR, type == DT_REG);
        }
    }
    return index;
}

std::shared_ptr<const FolderIndex> FolderCache::get(int dir_fd) {
    struct stat st {};
    if (fstat(dir_fd, &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    const auto key = std::make_pair(st.st_dev, st.st_ino);
    ++clock_;
    if (auto it = held_.find(key);
        it != held_.end() && it->second.settled && same_time(it->second.index->mtime, st.st_mtim)) {
        it->second.used = clock_;
        return it->second.index;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::shared_ptr<const FolderIndex> index = read_folder_index(dir_fd);
    ++reads_;
    if (!index) return nullptr;
    if (held_.size() >= kFolders && held_.find(key) == held_.end()) {
        auto oldest = std::min_element(held_.begin(), held_.end(),
                                       [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
        held_.erase(oldest);
    }
    const int64_t settle = index->mtime.tv_nsec == 0 ? kSettleNanosCoarse : kSettleNanos;
    Held& h = held_[key];
    h.index = index;
    h.settled = nanos(index->mtime) + settle < nanos(now);
    h.used = clock_;
    return index;
}

}  // namespace vex::platform
