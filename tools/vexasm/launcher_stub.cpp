/*
 * Copies the built-in launcher into one string on first use, and recognizes it at the start of a
 * file, checking the length first so that memcmp stays in bounds.
 */
#include "tools/vexasm/launcher_stub.h"

#include <cstring>

#include "launcher/linux_launcher.h"
#include "runtime/core/loader.h"

namespace vex::vexasm {

static_assert(launcher::kLinuxLauncherSize == kImageOffset, "the launcher fills the bytes before the image");

const std::string& launcher_stub() {
    static const std::string stub(reinterpret_cast<const char*>(launcher::kLinuxLauncher), kImageOffset);
    return stub;
}

bool is_launcher_stub(const unsigned char* data, unsigned long size) {
    return size >= kImageOffset && std::memcmp(data, launcher::kLinuxLauncher, kImageOffset) == 0;
}

}  // namespace vex::vexasm
