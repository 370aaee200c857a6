# SPDX-License-Identifier: MIT
# Cross build for 64-bit little-endian POWER with Debian's g++-powerpc64le-linux-gnu, run under qemu-ppc64le.
set(kit_cross_triple powerpc64le-linux-gnu)
set(kit_cross_processor ppc64le)
set(kit_cross_qemu qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
