# The Linux launcher: built static against musl (whatever the project's own
# compiler and sanitizer flags are), then embedded in vexasm as bytes padded
# to the image offset. Included from the top level, so the generated source
# can join the vex library.
find_program(VEX_MUSL_GCC musl-gcc)
if(NOT VEX_MUSL_GCC)
  message(FATAL_ERROR "musl-gcc not found: the launcher is built with it (scripts/install-deps.sh installs musl-tools)")
endif()

set(VEX_LAUNCHER_SOURCE ${CMAKE_SOURCE_DIR}/launcher/launcher.c)
set(VEX_LAUNCHER_ELF ${CMAKE_BINARY_DIR}/launcher/launcher.elf)
set(VEX_LAUNCHER_CPP ${CMAKE_BINARY_DIR}/launcher/linux_launcher_bytes.cpp)
set(VEX_LAUNCHER_SIZE 19697)

# -z noseparate-code and no relro keep the segments unaligned inside the file:
# a few kilobytes instead of several pages. No build id, so two builds of one
# source give the same bytes.
add_custom_command(
  OUTPUT ${VEX_LAUNCHER_ELF}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/launcher
  COMMAND ${VEX_MUSL_GCC} -static -Os -s -Wall -Wextra -Werror
          -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables
          -Wl,--gc-sections -Wl,--build-id=none -Wl,-z,noseparate-code -Wl,-z,norelro
          "-DINSTALLED_RUNVEX=\"${CMAKE_INSTALL_FULL_BINDIR}/runvex\""
          -o ${VEX_LAUNCHER_ELF} ${VEX_LAUNCHER_SOURCE}
  DEPENDS ${VEX_LAUNCHER_SOURCE}
  COMMENT "Building the Linux launcher"
  VERBATIM)

add_custom_command(
  OUTPUT ${VEX_LAUNCHER_CPP}
  COMMAND ${CMAKE_COMMAND} -DELF=${VEX_LAUNCHER_ELF} -DOUT=${VEX_LAUNCHER_CPP} -DSIZE=${VEX_LAUNCHER_SIZE}
          -P ${CMAKE_SOURCE_DIR}/launcher/embed_launcher.cmake
  DEPENDS ${VEX_LAUNCHER_ELF} ${CMAKE_SOURCE_DIR}/launcher/embed_launcher.cmake
  COMMENT "Embedding the Linux launcher"
  VERBATIM)
