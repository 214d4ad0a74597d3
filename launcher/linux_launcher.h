// The Linux launcher's bytes, as vexasm puts them in front of a program
// image: the static executable built from launcher.c, then zeros up to the
// image offset.
#pragma once
#include <cstddef>

namespace vex::launcher {

constexpr std::size_t kLinuxLauncherSize = 19697;

extern const unsigned char kLinuxLauncher[kLinuxLauncherSize];
// The executable's own length; the rest of the array is padding.
extern const std::size_t kLinuxLauncherCodeSize;

}  // namespace vex::launcher
