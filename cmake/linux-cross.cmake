# SPDX-License-Identifier: MIT
# Cross-compiling for another Linux machine with Debian's cross compilers
# (g++-s390x-linux-gnu, g++-i686-linux-gnu, ...). A toolchain file per target
# sets GRAYFACE_TARGET_TRIPLE and CMAKE_SYSTEM_PROCESSOR, then includes this.
# Tests run the program under qemu-user where it is installed, with the
# target's C library from the cross compiler's sysroot.
set(CMAKE_SYSTEM_NAME Linux)

find_program(CMAKE_CXX_COMPILER NAMES ${GRAYFACE_TARGET_TRIPLE}-g++ REQUIRED)
# The tests' C programs, built for the target as the program is.
find_program(CMAKE_C_COMPILER NAMES ${GRAYFACE_TARGET_TRIPLE}-gcc REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${GRAYFACE_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu names 32-bit x86 i386 whatever the compiler targets.
string(REGEX REPLACE "^i[3-6]86$" "i386" qemu_machine "${CMAKE_SYSTEM_PROCESSOR}")
find_program(QEMU_USER NAMES qemu-${qemu_machine} qemu-${qemu_machine}-static)
if(QEMU_USER)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_USER} -L /usr/${GRAYFACE_TARGET_TRIPLE})
endif()
