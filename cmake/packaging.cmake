# SPDX-License-Identifier: MIT
# Installation and packages: on Linux a Debian package (cpack -G DEB), on
# Windows a zip archive (cpack, from the windows preset), each from the
# build directory.

set(CPACK_PACKAGE_NAME grayface)
set(CPACK_PACKAGE_VENDOR "The grayface developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert portable graymaps to FaceSaver text")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # grayface-VERSION-win64.zip: the program, a README for Windows, the
  # license and the manual as a web page, side by side in one folder; the
  # text files with CR LF line ends, which every Notepad shows.
  install(TARGETS grayface RUNTIME DESTINATION .)
  if(lumaro_type STREQUAL "SHARED_LIBRARY")
    install(TARGETS lumaro RUNTIME DESTINATION .)
  endif()
  configure_file(packaging/windows/README.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE
    DESTINATION .)
  # The program links MinGW-w64's runtime and winpthreads statically: their
  # notices go with it, as Debian's package of them states them.
  find_file(GRAYFACE_MINGW_COPYRIGHT copyright
    PATHS /usr/share/doc/mingw-w64-x86-64-dev /usr/share/doc/mingw-w64-common NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH)
  if(GRAYFACE_MINGW_COPYRIGHT)
    file(READ ${GRAYFACE_MINGW_COPYRIGHT} GRAYFACE_MINGW_NOTICES)
    configure_file(packaging/windows/NOTICES.txt.in NOTICES.txt @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/NOTICES.txt DESTINATION .)
  else()
    message(WARNING "MinGW-w64's copyright file (Debian: mingw-w64-x86-64-dev) is needed for "
      "the Windows archive's NOTICES.txt; the archive is made without it")
  endif()
  find_program(MANDOC mandoc)
  if(MANDOC)
    set(manual_html ${CMAKE_CURRENT_BINARY_DIR}/grayface.html)
    add_custom_command(OUTPUT ${manual_html}
      COMMAND ${CMAKE_COMMAND} -DMANDOC=${MANDOC} -DPAGE=${PROJECT_BINARY_DIR}/grayface.1
        -DOUTPUT=${manual_html} -P ${PROJECT_SOURCE_DIR}/cmake/windows_manual.cmake
      DEPENDS ${PROJECT_BINARY_DIR}/grayface.1 ${PROJECT_SOURCE_DIR}/cmake/windows_manual.cmake
      COMMENT "Rendering the manual page as HTML")
    add_custom_target(manual_html ALL DEPENDS ${manual_html})
    install(FILES ${manual_html} DESTINATION .)
  else()
    message(WARNING "mandoc (Debian: mandoc) is needed for the manual in the Windows archive; "
      "the archive is made without it")
  endif()
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  include(CPack)
  return()
endif()

# A program of the project (grayface, grayface-batch) into bin/, without
# the compilers' .comment section, which tells nothing a user needs;
# Debian's own tools strip it with the symbols, which a plain strip keeps.
function(install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(CMAKE_OBJCOPY)
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${target}\")")
  endif()
endfunction()
install_program(grayface)
# The library's own files (header, library, pkg-config file, CMake package)
# are its component, lumaro (lumaro/CMakeLists.txt): a plain install puts
# them down, and the packages leave them out, the program being the
# package's alone (a shared library beside it where the build made one).
if(lumaro_type STREQUAL "SHARED_LIBRARY")
  install(TARGETS lumaro LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)
endif()

# The manual page, the README and the history are installed compressed, as
# Debian's policy asks of documentation (gzip -9n).
find_program(GZIP gzip)
function(install_compressed source name destination)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" COMPONENT "")
  if(NOT arg_COMPONENT)
    set(arg_COMPONENT Unspecified)
  endif()
  if(GZIP)
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/compressed/${arg_COMPONENT}/${name}.gz)
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/compressed/${arg_COMPONENT})
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${GZIP} -9 -n -c ${source} > ${compressed}
      DEPENDS ${source}
      COMMENT "Compressing ${name}")
    add_custom_target(compress_${arg_COMPONENT}_${name} ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION ${destination} COMPONENT ${arg_COMPONENT}
      ${arg_UNPARSED_ARGUMENTS})
  else()
    install(FILES ${source} DESTINATION ${destination} RENAME ${name}
      COMPONENT ${arg_COMPONENT} ${arg_UNPARSED_ARGUMENTS})
  endif()
endfunction()
# Each manual names the license where its own install puts it: the plain
# one its own component, which the Debian package leaves for its own.
install_compressed(${PROJECT_BINARY_DIR}/grayface.1 grayface.1 ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT manual)
install_compressed(${PROJECT_SOURCE_DIR}/README.md README.md ${CMAKE_INSTALL_DOCDIR})
install_compressed(${PROJECT_SOURCE_DIR}/NEWS.md NEWS.md ${CMAKE_INSTALL_DOCDIR})
# The license as it is, which most distributions install.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license)

# What only the Debian package has: its changelog, made from NEWS.md with
# the maintainer's name, and the license in Debian's machine-readable form,
# which stands in for LICENSE there (lintian flags a second license file).
set(GRAYFACE_PACKAGE_MAINTAINER "The grayface developers <maintainers@grayface.invalid>"
  CACHE STRING "Maintainer field of the Debian package and its changelog: a name and an address")
grayface_debian_changelog(${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_BINARY_DIR}/debian-changelog
  "${GRAYFACE_PACKAGE_MAINTAINER}")
install_compressed(${PROJECT_BINARY_DIR}/debian-changelog changelog ${CMAKE_INSTALL_DOCDIR}
  COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT debian EXCLUDE_FROM_ALL)
install_compressed(${PROJECT_BINARY_DIR}/debian/grayface.1 grayface.1 ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT debian EXCLUDE_FROM_ALL)
# The Debian manual's path to the copyright file holds for this prefix.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")

# Lines of at most 79 characters: the control file indents each by one.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "grayface reads one gray picture (PGM, PBM or gray PAM, plain or raw)\n"
  "from a file or standard input and writes it to standard output as\n"
  "FaceSaver text: twelve header lines, then the samples as lowercase hex,\n"
  "30 bytes a line, bottom row first, at the smallest depth of 1, 2, 4 or\n"
  "8 bits that holds the maxval.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GRAYFACE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Directories are 0755 whatever the builder's umask (files already have
# install()'s fixed modes).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(NOT CMAKE_CROSSCOMPILING)
  # dpkg names the architecture, and dpkg-shlibdeps the libraries' packages.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # For another machine the architecture is the target's, never the
  # builder's; a target with no Debian name known here is refused when the
  # package is made. dpkg-shlibdeps knows only the builder's libraries: the
  # C library's version comes from the program's own symbol versions
  # (cmake/deb_depends.cmake), the C++ runtime being linked in.
  set(grayface_deb_architecture "")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
    set(grayface_deb_architecture amd64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
    set(grayface_deb_architecture i386)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(grayface_deb_architecture arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm" AND CMAKE_CXX_COMPILER MATCHES "gnueabihf")
    set(grayface_deb_architecture armhf)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(s390x|riscv64)$")
    set(grayface_deb_architecture ${CMAKE_SYSTEM_PROCESSOR})
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${grayface_deb_architecture}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/cpack_project.cmake CONTENT "\
set(GRAYFACE_PROGRAM \"$<TARGET_FILE:grayface>\")
set(GRAYFACE_OBJDUMP \"${CMAKE_OBJDUMP}\")
set(GRAYFACE_TARGET \"${CMAKE_SYSTEM_PROCESSOR}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/deb_depends.cmake\")
")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack_project.cmake)
endif()

# The source package, where there is no git to make it from the tracked
# files (packaging/release.sh does): the tree without builds or caches.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/__pycache__/" "/Testing/")
include(CPack)
