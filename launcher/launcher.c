/*
 * The Linux launcher: the first 19697 bytes of every application file that
 * vexasm writes, the program image behind them. Started as `./APP one two`,
 * it starts runvex on its own file, with the arguments joined by line feeds
 * as the program's command-line string, and becomes that runvex, so the
 * exit status is the program's.
 *
 * Built static against musl and stripped, so it needs nothing on the machine
 * but the kernel and stays far below the 19697 bytes it is padded to.
 */
#include <errno.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#ifndef INSTALLED_RUNVEX
#define INSTALLED_RUNVEX "/usr/local/bin/runvex"
#endif

/* The DOS launcher's argument buffer held 130 bytes with its final zero;
 * a longer string would not reach the program whole, so it is refused. */
#define ARGUMENTS_MAX 129

extern char **environ;

static void say(const char *text) {
    size_t left = strlen(text);
    while (left > 0) {
        ssize_t n = write(STDERR_FILENO, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        left -= (size_t)n;
    }
}

static void say_number(unsigned long n) {
    char digits[24];
    char *p = digits + sizeof digits;
    *--p = 0;
    do *--p = (char)('0' + n % 10); while ((n /= 10) != 0);
    say(p);
}

/* The launcher's own file: the kernel's name for it, through any symbolic
 * link and whatever folder it was started from. */
static int own_path(char *path, size_t size, const char *argv0) {
    ssize_t n = readlink("/proc/self/exe", path, size);
    if (n > 0 && (size_t)n < size) {
        path[n] = 0;
        return 1;
    }
    /* No /proc: a name with a slash still names the file. */
    if (argv0 && strchr(argv0, '/') && strlen(argv0) < size) {
        strcpy(path, argv0);
        return 1;
    }
    return 0;
}

static void try_next_to(const char *self, char **args) {
    char path[PATH_MAX + 8];
    const char *slash = strrchr(self, '/');
    size_t folder = slash ? (size_t)(slash - self) + 1 : 0;
    if (folder + sizeof "runvex" > sizeof path) return;
    memcpy(path, self, folder);
    memcpy(path + folder, "runvex", sizeof "runvex");
    execve(path, args, environ);
}

int main(int argc, char **argv) {
    static char self[PATH_MAX];
    static char commands[ARGUMENTS_MAX + 1];
    const char *name = argc > 0 && argv[0] ? argv[0] : "launcher";

    size_t length = 0;
    for (int i = 1; i < argc; ++i) length += strlen(argv[i]) + 1;
    if (length > ARGUMENTS_MAX) {
        say(name);
        say(": the arguments come to ");
        say_number(length);
        say(" characters; the program's command line holds at most ");
        say_number(ARGUMENTS_MAX);
        say("\n");
        return 2;
    }
    char *end = commands;
    for (int i = 1; i < argc; ++i) {
        size_t n = strlen(argv[i]);
        memcpy(end, argv[i], n);
        end += n;
        *end++ = '\n';
    }
    *end = 0;

    if (!own_path(self, sizeof self, argc > 0 ? argv[0] : 0)) {
        say(name);
        say(": cannot find its own file\n");
        return 127;
    }

    /* With no arguments, runvex gets the path alone, as under DOS where an
     * empty argument string vanished from the command line. */
    char *args[] = {(char *)name, self, argc > 1 ? commands : 0, 0};
    try_next_to(self, args);
    execvp("runvex", args);
    execve(INSTALLED_RUNVEX, args, environ);
    execve("/usr/bin/runvex", args, environ);
    execve("/usr/local/bin/runvex", args, environ);

    say("Runtime library RUNVEX.EXE not found\n");
    return 127;
}
