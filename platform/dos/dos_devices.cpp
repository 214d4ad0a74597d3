/*
 * Decides from the text of a path alone whether its last component means a character device,
 * without looking at the disk. The name is cut out, stripped of extension and trailing blanks, and
 * compared in upper case with a fixed table.
 */
#include "platform/dos/dos_devices.h"

#include <string>

#include "platform/dos/dos_names.h"

namespace vex::platform {

DosDevice device_named(std::string_view path) {
    // "COM1:" and "PRN:" name the device as "COM1" and "PRN" do.
    if (!path.empty() && path.back() == ':') path.remove_suffix(1);
    // The colon is a separator too, so "C:NUL" yields NUL. "C:\DATA\com1.dat" becomes com1.dat,
    // then com1, and matches COM1.
    const size_t cut = path.find_last_of("\\/:");
    std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    name = name.substr(0, name.find('.'));  // NUL.TXT is NUL
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    // The name is empty for a path ending in a backslash or in "..", which therefore names no
    // device.
    if (name.empty() || name.size() > 8) return DosDevice::kNone;
    static const struct { const char* name; DosDevice device; } kDevices[] = {
        {"CON", DosDevice::kConsole}, {"NUL", DosDevice::kNull},    {"PRN", DosDevice::kPrinter},
        {"LPT1", DosDevice::kPrinter}, {"AUX", DosDevice::kCom1},   {"COM1", DosDevice::kCom1},
        {"COM2", DosDevice::kCom2},    {"COM3", DosDevice::kAbsent}, {"COM4", DosDevice::kAbsent},
        {"LPT2", DosDevice::kAbsent},  {"LPT3", DosDevice::kAbsent}, {"CLOCK$", DosDevice::kAbsent},
    };
    const std::string upper = dos_upper(name);
    for (const auto& d : kDevices) {
        if (upper == d.name) return d.device;
    }
    return DosDevice::kNone;
}

}  // namespace vex::platform
