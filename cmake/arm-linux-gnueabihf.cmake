# SPDX-License-Identifier: MIT
# 32-bit Arm Linux with hardware floating point (Debian's armhf):
# g++-arm-linux-gnueabihf, tests under qemu-arm.
set(GRAYFACE_TARGET_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
