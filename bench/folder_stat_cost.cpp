// Measures what one status call costs in a folder, the way the directory
// search makes it (fstatat of each entry's name from the folder's
// descriptor, links not followed):
//
//   folder_stat_cost DIR
//
// prints the median over five passes of the processor time (user and
// system) per call in nanoseconds.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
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
        timespec start{}, end{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
        struct stat st {};
        for (const std::string& n : names) fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
        const double took =
            static_cast<double>(end.tv_sec - start.tv_sec) * 1e9 + static_cast<double>(end.tv_nsec - start.tv_nsec);
        passes.push_back(took / static_cast<double>(names.size()));
    }
    std::sort(passes.begin(), passes.end());
    std::printf("%.1f\n", passes[passes.size() / 2]);
    closedir(dir);
    return 0;
}
