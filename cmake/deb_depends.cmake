# SPDX-License-Identifier: MIT
# Read by cpack for a cross build's Debian package (CPACK_PROJECT_CONFIG_FILE):
# refuses a package whose architecture is not known, and makes its Depends
# from the highest GLIBC_ symbol version the program asks of the C library.
# Set before: GRAYFACE_PROGRAM, GRAYFACE_OBJDUMP, GRAYFACE_TARGET.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  message(FATAL_ERROR "No Debian architecture is known for the target ${GRAYFACE_TARGET}: "
    "give it as -DCPACK_DEBIAN_PACKAGE_ARCHITECTURE=... to package this build")
endif()
execute_process(COMMAND "${GRAYFACE_OBJDUMP}" -T "${GRAYFACE_PROGRAM}"
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
string(REGEX MATCHALL "GLIBC_[0-9]+\\.[0-9]+(\\.[0-9]+)?" versions "${symbols}")
if(NOT status EQUAL 0 OR NOT versions)
  message(FATAL_ERROR "No C library versions found in ${GRAYFACE_PROGRAM} by ${GRAYFACE_OBJDUMP}")
endif()
set(highest 0)
foreach(version IN LISTS versions)
  string(REPLACE "GLIBC_" "" version "${version}")
  if(version VERSION_GREATER highest)
    set(highest ${version})
  endif()
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${highest})")
