// Feeds arbitrary names to the drive table's path resolution: every byte
// value, long names, "." and "..", drive letters, device names, either slash.
// The input is a list of lines; the first byte of a line chooses what is done
// with the rest (resolve it, change the directory to it, select a drive).
//
// The drive's folder holds a subfolder, a file, a link to a folder outside the
// drive and a link to a file outside it. Whatever the names, a resolved path
// must stay beneath the drive's folder: its host names are plain names (no
// ".", "..", slash or NUL), the real path of what they name starts with the
// drive's folder, and no current directory ever leaves it.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/dos/dos_drives.h"

namespace {

struct Sandbox {
    std::string top;
    std::string drive;  // real path of drive C:'s folder

    Sandbox() {
        char pattern[] = "/tmp/fuzz-dos-paths-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) __builtin_trap();
        top = made;
        const std::string outside = top + "/outside";
        const std::string inside = top + "/drive";
        mkdir(outside.c_str(), 0755);
        mkdir(inside.c_str(), 0755);
        mkdir((inside + "/SUB").c_str(), 0755);
        mkdir((inside + "/SUB/Deeper Folder").c_str(), 0755);
        write_file(outside + "/SECRET.TXT");
        write_file(inside + "/FILE.TXT");
        write_file(inside + "/SUB/Long File Name.text");
        if (symlink("../outside", (inside + "/OUT").c_str()) != 0) __builtin_trap();
        if (symlink("../../outside/SECRET.TXT", (inside + "/SUB/SECRET.TXT").c_str()) != 0) __builtin_trap();
        char real[PATH_MAX];
        if (!realpath(inside.c_str(), real)) __builtin_trap();
        drive = real;
    }

    static void write_file(const std::string& path) {
        if (FILE* f = std::fopen(path.c_str(), "w")) {
            std::fputs("data\n", f);
            std::fclose(f);
        }
    }
};

const Sandbox& sandbox() {
    static const Sandbox box;
    return box;
}

bool beneath(const std::string& path, const std::string& root) {
    return path == root ||
           (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

void check_resolved(const vex::platform::ResolvedPath& resolved, const std::string& root) {
    std::string host = root;
    for (const std::string& name : resolved.components) {
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
            name.find('\0') != std::string::npos)
            __builtin_trap();
        host += "/" + name;
    }
    // What exists must really be beneath the drive: the real path of the
    // entry, or of its folder for a new name.
    std::string probe = host;
    if (!resolved.exists) {
        const size_t slash = probe.rfind('/');
        if (slash != std::string::npos && slash >= root.size()) probe.resize(slash);
    }
    char real[PATH_MAX];
    if (realpath(probe.c_str(), real) && !beneath(real, root)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& root = sandbox().drive;
    vex::platform::DriveTable drives;
    if (drives.map(vex::platform::DriveTable::kDriveC, root) != vex::platform::DosError::kNone) __builtin_trap();

    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (int step = 0; step < 16 && !input.empty(); ++step) {
        const size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        if (line.empty()) continue;
        const uint8_t op = static_cast<uint8_t>(line[0]) % 3;
        const std::string_view name = line.substr(1);
        if (op == 0) {
            vex::platform::ResolvedPath resolved;
            if (drives.resolve(name, resolved) == vex::platform::DosError::kNone) {
                if (resolved.drive != vex::platform::DriveTable::kDriveC) __builtin_trap();
                check_resolved(resolved, root);
            }
        } else if (op == 1) {
            drives.change_directory(name);
        } else {
            drives.select(name.empty() ? 0 : static_cast<uint8_t>(name[0]) % vex::platform::DriveTable::kDrives);
        }
        // The current directory stays a plain path of names beneath the drive.
        std::string cwd;
        if (drives.current_directory(vex::platform::DriveTable::kDriveC, cwd) == vex::platform::DosError::kNone) {
            std::string host = root;
            for (const std::string& part : drives.drive(vex::platform::DriveTable::kDriveC).cwd) {
                if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos)
                    __builtin_trap();
                host += "/" + part;
            }
            char real[PATH_MAX];
            if (realpath(host.c_str(), real) && !beneath(real, root)) __builtin_trap();
        }
    }
    return 0;
}
