# SPDX-License-Identifier: MIT
# Big-endian 64-bit Linux (IBM Z): g++-s390x-linux-gnu, tests under qemu-s390x.
set(GRAYFACE_TARGET_TRIPLE s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
