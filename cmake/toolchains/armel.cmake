# SPDX-License-Identifier: MIT
# Cross build for 32-bit ARM (soft float) with Debian's g++-arm-linux-gnueabi, run under qemu-arm.
set(kit_cross_triple arm-linux-gnueabi)
set(kit_cross_processor armv5te)
set(kit_cross_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
