#include "platform/machine_devices.h"

#include <algorithm>
#include <cstring>

#include "platform/machine.h"

namespace vex::platform {

void MachineDevices::write(DosDevice device, const uint8_t* bytes, size_t n) {
    switch (device) {
    case DosDevice::kConsole: {
        // The end marker a closing text channel writes is no character.
        std::string text(reinterpret_cast<const char*>(bytes), n);
        text.erase(std::remove(text.begin(), text.end(), '\x1a'), text.end());
        machine_.stdio->write(text);
        break;
    }
    case DosDevice::kPrinter:
        for (size_t i = 0; i < n; ++i) machine_.printer.write(bytes[i]);
        break;
    case DosDevice::kCom1: machine_.serial.device_write(0, bytes, n); break;
    case DosDevice::kCom2: machine_.serial.device_write(1, bytes, n); break;
    default: break;  // NUL and devices without hardware take everything
    }
}

bool MachineDevices::read_console_line() {
    line_.clear();
    line_pos_ = 0;
    DosStdio& io = *machine_.stdio;
    for (;;) {
        const int c = io.read_char();
        if (c < 0 || c == 26) return !line_.empty();  // no more keys, or Ctrl-Z: the end
        if (c == 13) {
            io.write("\n");
            line_ += "\r\n";
            return true;
        }
        if (c == 8) {
            if (!line_.empty()) {
                line_.pop_back();
                io.write("\b \b");
            }
            continue;
        }
        if (line_.size() + 2 >= kConsoleLine) continue;  // full: DOS takes only Enter now
        line_ += static_cast<char>(c);
        io.write(std::string(1, static_cast<char>(c)));
    }
}

size_t MachineDevices::read(DosDevice device, uint8_t* bytes, size_t n) {
    switch (device) {
    case DosDevice::kConsole: {
        if (line_pos_ >= line_.size() && !read_console_line()) return 0;
        const size_t take = std::min(n, line_.size() - line_pos_);
        std::memcpy(bytes, line_.data() + line_pos_, take);
        line_pos_ += take;
        return take;
    }
    case DosDevice::kCom1: return machine_.serial.device_read(0, bytes, n);
    case DosDevice::kCom2: return machine_.serial.device_read(1, bytes, n);
    default: return 0;  // NUL gives nothing; the printer is output only
    }
}

}  // namespace vex::platform
