# SPDX-License-Identifier: MIT
# Debian's hardening for the programs we ship: the flags dpkg-buildflags gives
# with hardening=+all. They go on the targets, not into CMAKE_CXX_FLAGS, so
# they stay when a user or packager passes flags of their own. Each is taken
# only where the compiler and linker accept it (CET is x86 only, MinGW has no
# RELRO). Windows probes every large stack allocation itself, and MinGW's GCC
# 12 fails with an internal error on stack clash protection around a call
# that does not return, so Windows goes without it. Sanitizer builds go without: they check more than this, and
# differently.
set(grayface_hardening_link_options "")
# WebAssembly has none of these (Emscripten links no stack protector): the
# page's build goes without.
if(GRAYFACE_HARDENING AND NOT GRAYFACE_SANITIZE AND NOT GRAYFACE_FUZZ AND NOT EMSCRIPTEN
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(hardening_compile "")
  # Fortified calls need an optimised build; a level the user chose stands.
  if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE" AND NOT MINGW)
    list(APPEND hardening_compile $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  endif()
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "GRAYFACE_HAVE${flag}" have_flag)
    check_cxx_compiler_flag(${flag} ${have_flag})
    if(${have_flag} AND NOT (MINGW AND flag MATCHES "^-fstack-(protector-strong|clash-protection)$"))
      list(APPEND hardening_compile ${flag})
    endif()
  endforeach()
  target_compile_options(grayface_build_options INTERFACE ${hardening_compile})

  # Position-independent executables, so the program loads at a random address.
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)

  check_linker_flag(CXX "LINKER:-z,relro,-z,now" GRAYFACE_HAVE_FULL_RELRO)
  if(GRAYFACE_HAVE_FULL_RELRO)
    list(APPEND grayface_hardening_link_options "LINKER:-z,relro,-z,now")
  endif()
endif()
