# SPDX-License-Identifier: MIT
# Cross build for 64-bit RISC-V with Debian's g++-riscv64-linux-gnu, run under qemu-riscv64.
set(kit_cross_triple riscv64-linux-gnu)
set(kit_cross_processor riscv64)
set(kit_cross_qemu qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
