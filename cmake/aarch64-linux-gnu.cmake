# SPDX-License-Identifier: MIT
# 64-bit Arm Linux (Debian's arm64): g++-aarch64-linux-gnu, tests under qemu-aarch64.
set(GRAYFACE_TARGET_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
