// DOS's character devices: a name such as CON, PRN or COM1 means the device
// in any folder, with or without a colon or an extension, and never a file.
// The file table serves their handles through the machine's devices.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vex::platform {

enum class DosDevice : uint8_t {
    kNone,     // a file
    kConsole,  // CON: the screen, and the keyboard a line at a time
    kNull,     // NUL: takes everything, gives nothing
    kPrinter,  // PRN, LPT1
    kCom1,     // AUX, COM1
    kCom2,     // COM2
    kAbsent,   // a device of DOS whose hardware this machine lacks (COM3, LPT2, ...)
};

// The device the last component of a DOS path names, or kNone.
DosDevice device_named(std::string_view path);

// Where the bytes of device handles go and come from.
class CharacterDevices {
public:
    virtual ~CharacterDevices() = default;
    virtual void write(DosDevice device, const uint8_t* bytes, size_t n) = 0;
    // Waits for at least one byte as DOS does; 0 when none will come (the
    // end of the input, nothing attached, a break).
    virtual size_t read(DosDevice device, uint8_t* bytes, size_t n) = 0;
};

}  // namespace vex::platform
