// The DOS services of the emulated machine: drives and paths, file handles,
// directories, find first/next and the command interpreter. Paths are code
// page 437 texts as programs write them; every one is resolved beneath its
// drive's host folder (see dos_drives.h) and acted on through descriptors.
// Whatever reads a file on a program's behalf (chain, images, sounds,
// dialogs, the bitmap header function) opens it through open or
// open_for_reading, so it is resolved as a program's own paths are.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_options.h"
#include "platform/dos/dos_share.h"

namespace vex::platform {

class Dos {
public:
    // C: is the host's current directory until configure says otherwise.
    Dos();

    // Applies the command-line options; false (with `problem` set) when a
    // drive folder does not exist.
    bool configure(const DosOptions& options, std::string& problem);

    DriveTable drives;
    FileTable files;
    bool shell_enabled = true;
    TextLines text_lines = TextLines::kDos;

    DosError open(std::string_view path, uint16_t flags, uint8_t share_mode, int& handle);
    // Opens an existing regular file of a program's path for reading and
    // hands over its descriptor (the caller closes it). The file is found
    // as open finds it and never through a link.
    DosError open_for_reading(std::string_view path, UniqueFd& fd);
    // Opens a host file the runtime itself writes (the printer file) for
    // appending, creating it. Beneath a drive's folder it is opened from the
    // drive's descriptor without following links, like a program's files;
    // elsewhere as the host path says. Returns the descriptor or -1 (errno set).
    int open_host_file_for_append(const std::string& host_path) const;
    DosError make_directory(std::string_view path);
    DosError remove_directory(std::string_view path);
    DosError delete_file(std::string_view path);
    DosError change_directory(std::string_view path) { return drives.change_directory(path); }

    // Select disk (0 = A:): returns the number of logical drives.
    int select_disk(int drive);
    int current_disk() const { return drives.current(); }
    // Get current directory of drive `number` (0 = default, 1 = A:), without
    // the drive and the leading backslash.
    DosError get_current_directory(int number, std::string& out) const;
    // The current directory with its drive, as "C:\DATA" ("C:\" at the root).
    std::string current_directory_text() const;

    DosError find_first(std::string_view pattern, uint8_t mask, FindState& state, FoundEntry& found) const {
        return platform::find_first(drives, pattern, mask, state, found);
    }
    DosError find_next(FindState& state, FoundEntry& found) const { return platform::find_next(state, found); }

    // Runs a command line in the current directory's folder through the
    // interpreter COMSPEC names (else /bin/sh). False: nothing ran (the shell
    // is switched off, the line is too long, the current directory is gone
    // or has been replaced, or it could not start).
    bool run_command(std::string_view line, const std::function<void(std::string_view)>& output,
                     const std::atomic<int>* break_signal);
    static constexpr size_t kMaxCommandLine = 123;
};

}  // namespace vex::platform
