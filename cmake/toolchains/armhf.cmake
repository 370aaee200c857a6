# SPDX-License-Identifier: MIT
# Cross build for 32-bit ARM (hard float) with Debian's g++-arm-linux-gnueabihf, run under qemu-arm.
set(kit_cross_triple arm-linux-gnueabihf)
set(kit_cross_processor armv7l)
set(kit_cross_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
