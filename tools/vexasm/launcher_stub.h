// The launcher part of an application file that vexasm writes.
//
// Our files are run by `runvex APP.EXE`, which skips the launcher unread, so
// the launcher is a stand-in of our own: a minimal DOS executable whose only
// code prints "This program needs runvex." and exits with status 1, then
// zeros up to the image offset. It is the same bytes every time, so two
// assemblies of one source give identical files.
#pragma once
#include <string>

namespace vex::vexasm {

// Exactly kImageOffset (19697) bytes.
const std::string& launcher_stub();

// True when the first kImageOffset bytes of a file are our stand-in.
bool is_launcher_stub(const unsigned char* data, unsigned long size);

}  // namespace vex::vexasm
