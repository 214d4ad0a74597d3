// The launcher part of an application file that vexasm writes: the Linux
// launcher (launcher/launcher.c), which starts runvex on its own file, padded
// with zeros to the image offset. It is the same bytes every time, so two
// assemblies of one source give identical files.
#pragma once
#include <string>

namespace vex::vexasm {

// Exactly kImageOffset (19697) bytes.
const std::string& launcher_stub();

// True when the first kImageOffset bytes of a file are this build's launcher.
bool is_launcher_stub(const unsigned char* data, unsigned long size);

}  // namespace vex::vexasm
