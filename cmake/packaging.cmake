# Installation and the Debian package (cpack -G DEB in the build directory).

install(TARGETS grayface RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(BUILD_SHARED_LIBS)
  install(TARGETS lumaro LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

# Manual pages are installed compressed, as Debian's tools expect.
find_program(GZIP gzip)
if(GZIP)
  set(man_page ${CMAKE_CURRENT_BINARY_DIR}/grayface.1.gz)
  add_custom_command(OUTPUT ${man_page}
    COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/docs/grayface.1 > ${man_page}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/grayface.1
    COMMENT "Compressing the manual page")
  add_custom_target(man_page ALL DEPENDS ${man_page})
else()
  set(man_page ${PROJECT_SOURCE_DIR}/docs/grayface.1)
endif()
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(GRAYFACE_PACKAGE_MAINTAINER "The grayface developers <maintainers@grayface.invalid>"
  CACHE STRING "Maintainer field of the Debian package: a name and an address")

set(CPACK_PACKAGE_NAME grayface)
set(CPACK_PACKAGE_VENDOR "The grayface developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert portable graymaps to FaceSaver text")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "grayface reads one gray picture (PGM, PBM or gray PAM, plain or raw) from a file\n"
  "or standard input and writes it to standard output as FaceSaver text: twelve\n"
  "header lines, then the samples as lowercase hex, 30 bytes a line, bottom row\n"
  "first, at the smallest depth of 1, 2, 4 or 8 bits that holds the maxval.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GRAYFACE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
