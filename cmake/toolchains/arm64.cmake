# SPDX-License-Identifier: MIT
# Cross build for 64-bit ARM with Debian's g++-aarch64-linux-gnu, run under qemu-aarch64.
set(kit_cross_triple aarch64-linux-gnu)
set(kit_cross_processor aarch64)
set(kit_cross_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
