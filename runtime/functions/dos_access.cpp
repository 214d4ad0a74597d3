#include "runtime/functions/dos_access.h"

#include <sys/stat.h>

namespace vex::functions {

namespace {

constexpr int kDriveC = 3;

// The host path of a DOS name on drive C:, or "" when the name leaves the
// drive's folder or names another drive.
std::string host_path_on_drive_c(std::string_view name) {
    const size_t nul = name.find('\0');
    if (nul != std::string_view::npos) name = name.substr(0, nul);
    if (name.size() >= 2 && name[1] == ':') {
        if (name[0] != 'C' && name[0] != 'c') return {};
        name.remove_prefix(2);
    }
    std::string path;
    std::string component;
    const auto flush = [&]() -> bool {
        if (component == "..") return false;
        if (!component.empty() && component != ".") {
            if (!path.empty()) path += '/';
            path += component;
        }
        component.clear();
        return true;
    };
    for (const char c : name) {
        if (c == '\\' || c == '/') {
            if (!flush()) return {};
        } else {
            component += c;
        }
    }
    if (!flush()) return {};
    return path;
}

}  // namespace

int default_drive(const Runtime&) { return kDriveC; }

bool drive_current_directory(const Runtime& rt, int drive, std::string& path) {
    if (drive == 0) drive = default_drive(rt);
    if (drive != kDriveC) return false;
    path.clear();
    return true;
}

std::FILE* open_dos_file_for_reading(const Runtime&, std::string_view dos_name) {
    const std::string host = host_path_on_drive_c(dos_name);
    if (host.empty()) return nullptr;
    struct stat st{};
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;  // DOS opens no directory
    return std::fopen(host.c_str(), "rb");
}

}  // namespace vex::functions
