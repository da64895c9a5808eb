# SPDX-License-Identifier: MIT
# Writes the pkg-config files at install time, when the prefix is known
# (cmake --install --prefix may change it): the install's own paths where
# the prefix is a system one or a directory is given absolute, so that
# pkg-config leaves out what the compiler searches anyway; elsewhere paths
# from where the file lies, so the tree can be moved.
#
# Set by the install code: LUMARO_PC_NAMES (the files to write),
# LUMARO_PC_SOURCE_DIR, LUMARO_PC_BINARY_DIR,
# LUMARO_PC_LIBDIR, LUMARO_PC_INCLUDEDIR (as GNUInstallDirs gave them),
# PROJECT_VERSION and lumaro_pc_cflags.
set(system_prefixes /usr /usr/local)
if(CMAKE_INSTALL_PREFIX IN_LIST system_prefixes OR IS_ABSOLUTE "${LUMARO_PC_LIBDIR}"
   OR IS_ABSOLUTE "${LUMARO_PC_INCLUDEDIR}")
  set(lumaro_pc_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH to_prefix /${LUMARO_PC_LIBDIR}/pkgconfig /)
  string(REGEX REPLACE "/$" "" to_prefix "${to_prefix}")
  set(lumaro_pc_prefix "\${pcfiledir}/${to_prefix}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${LUMARO_PC_${dir}}")
    set(lumaro_pc_${dir} "${LUMARO_PC_${dir}}")
  else()
    set(lumaro_pc_${dir} "\${prefix}/${LUMARO_PC_${dir}}")
  endif()
endforeach()
if(IS_ABSOLUTE "${LUMARO_PC_LIBDIR}")
  set(destination "${LUMARO_PC_LIBDIR}/pkgconfig")
else()
  set(destination "${CMAKE_INSTALL_PREFIX}/${LUMARO_PC_LIBDIR}/pkgconfig")
endif()
# file(INSTALL) puts DESTDIR in front, as install() does.
foreach(name IN LISTS LUMARO_PC_NAMES)
  configure_file(${LUMARO_PC_SOURCE_DIR}/${name}.pc.in ${LUMARO_PC_BINARY_DIR}/${name}.pc @ONLY)
  file(INSTALL ${LUMARO_PC_BINARY_DIR}/${name}.pc DESTINATION "${destination}")
endforeach()
