#include "platform/dos/dos_folder_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/dos/dos_names.h"

namespace vex::platform {
namespace {

// How long after its last change a folder's index is not trusted: a second
// change within the file system's clock tick could leave the same time.
// File systems that keep whole seconds get a longer wait.
constexpr int64_t kSettleNanos = 20'000'000;
constexpr int64_t kSettleNanosCoarse = 2'000'000'000;

int64_t nanos(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

const FolderName* FolderIndex::find(std::string_view dos_component) const {
    if (dos_component.empty() || dos_component.find_first_of("*?") != std::string_view::npos) return nullptr;
    const std::string upper = dos_upper(dos_component);
    if (auto it = by_dos.find(upper); it != by_dos.end()) return &names[it->second];
    if (auto it = by_upper_host.find(dos_upper(cp437_name_to_host(dos_component))); it != by_upper_host.end()) {
        return &names[it->second];
    }
    return nullptr;
}

const FolderName* FolderIndex::find_host(const std::string& host) const {
    const auto it = by_host.find(host);
    return it == by_host.end() ? nullptr : &names[it->second];
}

std::shared_ptr<const FolderIndex> read_folder_index(int dir_fd) {
    auto index = std::make_shared<FolderIndex>();
    struct stat st {};
    if (fstat(dir_fd, &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    index->device = st.st_dev;
    index->inode = st.st_ino;
    index->mtime = st.st_mtim;
    const int list_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list_fd < 0) return nullptr;
    DIR* dir = fdopendir(list_fd);
    if (!dir) {
        ::close(list_fd);
        return nullptr;
    }
    while (const dirent* d = readdir(dir)) {
        FolderName n;
        n.host = d->d_name;
        if (n.host == "." || n.host == "..") continue;
        unsigned char type = d->d_type;
        if (type == DT_UNKNOWN) {  // some file systems leave the type to a status call
            struct stat es {};
            if (fstatat(list_fd, d->d_name, &es, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(es.st_mode) ? DT_DIR : S_ISREG(es.st_mode) ? DT_REG : S_ISLNK(es.st_mode) ? DT_LNK : DT_FIFO;
        }
        // Links are never followed, so they are not shown either.
        if (type == DT_LNK) continue;
        n.directory = type == DT_DIR;
        n.regular = type == DT_REG;
        index->names.push_back(std::move(n));
    }
    closedir(dir);

    name_folder_entries(index->names);
    index->by_dos.reserve(index->names.size());
    index->by_upper_host.reserve(index->names.size());
    index->by_host.reserve(index->names.size());
    for (uint32_t i = 0; i < index->names.size(); ++i) {
        const FolderName& n = index->names[i];
        index->by_dos.emplace(n.dos, i);
        index->by_upper_host.emplace(dos_upper(n.host), i);
        index->by_host.emplace(n.host, i);
    }
    return index;
}

std::shared_ptr<const FolderIndex> FolderCache::get(int dir_fd) {
    struct stat st {};
    if (fstat(dir_fd, &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    const auto key = std::make_pair(st.st_dev, st.st_ino);
    ++clock_;
    if (auto it = held_.find(key); it != held_.end() && it->second.settled &&
                                   same_time(it->second.index->mtime, st.st_mtim)) {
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
