# SPDX-License-Identifier: MIT
# 32-bit x86 Linux: g++-i686-linux-gnu, tests under qemu-i386.
set(GRAYFACE_TARGET_TRIPLE i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
