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
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef INSTALLED_RUNVEX
#define INSTALLED_RUNVEX "/usr/local/bin/runvex"
#endif

/* The DOS launcher's argument buffer held 130 bytes with its final zero;
 * a longer string would not reach the program whole, so it is refused. */
#define ARGUMENTS_MAX 129

extern char** environ;

static void say(const char* text) {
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
    char* p = digits + sizeof digits;
    *--p = 0;
    do *--p = (char)('0' + n % 10);
    while ((n /= 10) != 0);
    say(p);
}

/* The launcher's own file: the kernel's name for it, through any symbolic
 * link and whatever folder it was started from. */
static int own_path(char* path, size_t size, const char* argv0) {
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

/* The launcher's own file, so that an application that happens to be named
 * runvex never starts itself again in place of the runtime. */
static struct stat own_file;

static void try_path(const char* path, char** args) {
    struct stat st;
    if (stat(path, &st) != 0) return;
    if (st.st_dev == own_file.st_dev && st.st_ino == own_file.st_ino) return;
    execve(path, args, environ);
}

/* FOLDER (LENGTH bytes, not terminated) followed by /runvex. */
static void try_in(const char* folder, size_t length, char** args) {
    char path[PATH_MAX + 8];
    if (length + sizeof "/runvex" > sizeof path) return;
    memcpy(path, folder, length);
    memcpy(path + length, "/runvex", sizeof "/runvex");
    try_path(path, args);
}

/* The PATH search of execvp, one folder at a time; an empty entry is the
 * current folder, as there. */
static void try_along_path(char** args) {
    const char* list = getenv("PATH");
    if (!list) list = "/usr/local/bin:/bin:/usr/bin";
    for (;;) {
        const char* colon = strchr(list, ':');
        size_t length = colon ? (size_t)(colon - list) : strlen(list);
        if (length == 0) {
            try_in(".", 1, args);
        } else {
            try_in(list, length, args);
        }
        if (!colon) return;
        list = colon + 1;
    }
}

int main(int argc, char** argv) {
    static char self[PATH_MAX];
    static char commands[ARGUMENTS_MAX + 1];
    const char* name = argc > 0 && argv[0] ? argv[0] : "launcher";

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
    char* end = commands;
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
    char* args[] = {(char*)name, self, argc > 1 ? commands : 0, 0};
    if (stat(self, &own_file) != 0) memset(&own_file, 0, sizeof own_file);
    const char* slash = strrchr(self, '/');
    try_in(self, slash ? (size_t)(slash - self) : 0, args);
    try_along_path(args);
    try_path(INSTALLED_RUNVEX, args);
    try_path("/usr/bin/runvex", args);
    try_path("/usr/local/bin/runvex", args);

    say("Runtime library RUNVEX.EXE not found\n");
    return 127;
}
