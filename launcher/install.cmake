# What `cmake --install` puts under the prefix, and the Debian package that
# `cmake --build build --target package` makes of the same files.
# Included from the top level after the programs are defined.

install(TARGETS runvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET vexasm AND EXISTS ${CMAKE_SOURCE_DIR}/tools/vexasm/main.cpp)
  install(TARGETS vexasm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Man pages go in compressed, as Debian keeps them; -n leaves the time out of
# the gzip header so two builds give the same bytes.
find_program(VEX_GZIP gzip REQUIRED)
set(VEX_MAN_PAGES)
foreach(page runvex.1 vexasm.1)
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${VEX_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/docs/${page} > ${compressed}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/${page}
    VERBATIM)
  list(APPEND VEX_MAN_PAGES ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${VEX_MAN_PAGES})
install(FILES ${VEX_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# bash-completion loads a command's completion from a file named after it.
foreach(command runvex vexasm)
  install(FILES ${CMAKE_SOURCE_DIR}/launcher/completion/vex.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${command})
endforeach()

# The documents with the pictures they show, kept at the same relative places.
file(GLOB VEX_GUIDES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md ${CMAKE_SOURCE_DIR}/docs/*.png)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${VEX_GUIDES} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/images DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package. It always installs under /usr, as Debian packages do;
# the launcher looks for the runtime there too, whatever prefix it was built
# for. dpkg-shlibdeps names the libraries the programs link against (the C
# and C++ libraries) as dependencies. What the runtime loads itself when a
# run wants it, shlibdeps cannot see, so it is named here: libpng for a
# picture of the screen, SDL2 for an audio device or a window, and the ALSA
# library, opened before SDL so that its messages about missing devices stay
# off the program's screen.
set(VEX_PACKAGE_MAINTAINER "runvex maintainers <maintainers@runvex.invalid>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME runvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VEX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "runs compiled DOS-era BASIC applications on Linux")
# The summary line comes from CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "runvex loads the program image of an application file and runs it \
statement by statement, with its own layer standing in for the PC and DOS it was \
written for: text screen, keyboard, mouse, printer and files. Applications show in \
a terminal or run headless with scripted keys.\n\
vexasm assembles programs into applications that start by themselves.")
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpng16-16 (>= 1.6.2-1), libsdl2-2.0-0, libasound2")
# Packed relative relocations need the C library's loader of 2.36, which
# shlibdeps cannot see: the need names a version, not a symbol.
if(VEX_RUNVEX_PACKS_RELOCS)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libc6 (>= 2.36)")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
