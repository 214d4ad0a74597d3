// Runs one command and reports its wall time and peak resident memory:
//
//   timer OUT ERR COMMAND [ARGS...]
//
// prints "SECONDS MAX_RSS_KB EXIT_STATUS" on standard output. The command's
// standard input is /dev/null; its standard output and error go to the files
// OUT and ERR. A small process starts the command because the kernel counts
// the peak memory of the process that called exec as the command's own: a
// large harness would be measured instead of the command.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: timer OUT ERR COMMAND [ARGS...]\n");
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int e = posix_spawnp(&pid, argv[3], &actions, nullptr, argv + 3, environ);
    if (e != 0) {
        std::fprintf(stderr, "timer: cannot start %s\n", argv[3]);
        return 2;
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) < 0) {
        std::perror("timer: wait4");
        return 2;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("%.6f %ld %d\n", seconds, usage.ru_maxrss, exit_status);
    return 0;
}
