# cmake -DELF=launcher.elf -DOUT=bytes.cpp -DSIZE=19697 -P embed_launcher.cmake
# Writes the launcher's bytes as a C++ array of SIZE bytes (zeros after the
# code); fails when the code does not fit.
file(SIZE ${ELF} code_size)
if(code_size GREATER SIZE)
  message(FATAL_ERROR "the launcher is ${code_size} bytes; it must fit in ${SIZE}")
endif()
file(READ ${ELF} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUT}.tmp
"// Made from launcher/launcher.c by launcher/embed_launcher.cmake at build time.
#include \"launcher/linux_launcher.h\"

namespace vex::launcher {

const unsigned char kLinuxLauncher[kLinuxLauncherSize] = {
    ${bytes}
};
const std::size_t kLinuxLauncherCodeSize = ${code_size};

}  // namespace vex::launcher
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
