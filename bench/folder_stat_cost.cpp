// Measures what one status call costs in a folder, the way the directory
// search makes it (fstatat of each entry's name from the folder's
// descriptor, links not followed):
//
//   folder_stat_cost DIR
//
// prints the median over five passes of the nanoseconds per call.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: folder_stat_cost DIR\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir) {
        std::perror(argv[1]);
        return 2;
    }
    std::vector<std::string> names;
    while (const dirent* d = readdir(dir)) names.emplace_back(d->d_name);
    std::vector<double> passes;
    for (int pass = 0; pass < 5; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        struct stat st {};
        for (const std::string& n : names) fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW);
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        passes.push_back(took.count() / static_cast<double>(names.size()));
    }
    std::sort(passes.begin(), passes.end());
    std::printf("%.1f\n", passes[passes.size() / 2]);
    closedir(dir);
    return 0;
}
