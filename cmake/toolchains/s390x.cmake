# SPDX-License-Identifier: MIT
# Cross build for big-endian s390x with Debian's g++-s390x-linux-gnu, run under qemu-s390x.
set(kit_cross_triple s390x-linux-gnu)
set(kit_cross_processor s390x)
set(kit_cross_qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
