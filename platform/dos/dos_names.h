// DOS file names on a host file system: the 8.3 form, short aliases for host
// names that do not fit it, and the directory listing every look-up reads.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_error.h"

namespace vex::platform {

enum : uint8_t {
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrSystem = 0x04,
    kAttrVolume = 0x08,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
};

struct DirEntry {
    std::string host;   // the name on the host (UTF-8)
    std::string dos;    // the name a program sees: upper-case 8.3 in code page 437
    uint8_t attr = 0;
    uint32_t size = 0;  // clamped to 32 bits, as a DOS directory entry holds it
    std::time_t mtime = 0;
};

// Host names (UTF-8) and program names (code page 437).
std::string cp437_name_to_host(std::string_view cp437);
// False when some character of the host name has no code page 437 form
// (those become '_' in `out`).
bool host_name_to_cp437(std::string_view host, std::string& out);

// A character DOS allows in a file name (after upper-casing).
bool is_dos_name_char(uint8_t c);

// The upper-case 8.3 name of a host name that fits the 8.3 form, or "".
std::string plain_dos_name(std::string_view host);

// The short alias of a host name with sequence number n: NAME~n.EXT.
std::string short_alias(std::string_view host, unsigned n);

// Upper-cases the ASCII letters of a code page 437 name.
std::string dos_upper(std::string_view name);

// Reads the directory live and names every entry the DOS way. `with_dots`
// adds the "." and ".." entries a subdirectory shows. Entries that are
// symbolic links leading outside `confine_root` are left out. The order is
// stable: "." and "..", then by DOS name.
DosError list_directory(const std::string& host_dir, const std::string& confine_root, bool with_dots,
                        std::vector<DirEntry>& out);

// The entry a program's name component means: the host name itself, else its
// DOS name or alias, else the host name in another letter case. nullptr: none.
const DirEntry* find_entry(const std::vector<DirEntry>& entries, std::string_view component);

// True when `path` (a real path) is `root` or lies below it.
bool path_inside(const std::string& path, const std::string& root);

}  // namespace vex::platform
