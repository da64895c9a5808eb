# SPDX-License-Identifier: MIT
# A static program (GRAYFACE_STATIC): no library at all, for any Linux. With
# the hardening on it is a static PIE, so it keeps a random load address,
# full RELRO and immediate binding: -static-pie takes the place of CMake's
# -pie, which given later on the link line would make the program dynamic
# again. A static link asked for through the linker flags instead would be
# undone so, silently: that configuration stops here.
set(grayface_static_link_options "")
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
set(linker_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${build_type}}")
if(NOT GRAYFACE_STATIC)
  if(linker_flags MATCHES "(^| )-static(-pie)?( |$)" AND GRAYFACE_HARDENING AND NOT MINGW)
    message(FATAL_ERROR "A static link through CMAKE_EXE_LINKER_FLAGS is undone by the "
      "hardening's -pie, which comes later on the link line: configure with "
      "-DGRAYFACE_STATIC=ON instead")
  endif()
  return()
endif()

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  message(FATAL_ERROR "GRAYFACE_STATIC is for Linux (the Windows program is static already)")
endif()
if(BUILD_SHARED_LIBS)
  message(FATAL_ERROR "GRAYFACE_STATIC links the library in: it cannot be shared (BUILD_SHARED_LIBS)")
endif()
if(GRAYFACE_SANITIZE OR GRAYFACE_FUZZ)
  message(FATAL_ERROR "The sanitizers' runtimes do not link statically: GRAYFACE_STATIC is for "
    "a program to ship")
endif()

if(GRAYFACE_HARDENING)
  # A compiler may take -static-pie and still link a program that does
  # nothing: only a program that runs proves it.
  set(probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/static-pie-probe)
  file(WRITE ${probe_dir}/probe.cpp
    "#include <cstdio>\nint main() { std::puts(\"static-pie\"); return 0; }\n")
  try_run(probe_ran probe_built ${probe_dir}/build ${probe_dir}/probe.cpp
    COMPILE_DEFINITIONS -fPIE
    LINK_OPTIONS -static-pie
    RUN_OUTPUT_VARIABLE probe_output)
  if(NOT probe_built OR (NOT CMAKE_CROSSCOMPILING AND NOT probe_output MATCHES "static-pie"))
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} cannot link a "
      "static PIE that runs: try another compiler (CMAKE_CXX_COMPILER), or turn the hardening "
      "off (GRAYFACE_HARDENING=OFF) for a plain static program")
  endif()
  set(CMAKE_CXX_LINK_OPTIONS_PIE -fPIE -static-pie)
else()
  list(APPEND grayface_static_link_options -static)
endif()
