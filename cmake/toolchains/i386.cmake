# SPDX-License-Identifier: MIT
# Cross build for 32-bit x86 with Debian's g++-i686-linux-gnu, run under qemu-i386.
set(kit_cross_triple i686-linux-gnu)
set(kit_cross_processor i686)
set(kit_cross_qemu qemu-i386)
# qemu-i386 also hangs in pthread_create in a dynamically linked program.
# Pinned to one processor, codeprint stays on one thread and starts none;
# ci/cross.sh runs its two-thread path natively instead, where the
# kernel runs 32-bit x86 programs.
set(kit_cross_launcher /usr/bin/taskset -c 0)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

# Under qemu-i386 a dynamically linked i386 program hangs in the child after
# fork; statically linked ones do not. The test programs fork to start the
# programs under test, so they are linked statically (the kit's programs
# themselves stay as they are).
set(KIT_STATIC_TESTS ON CACHE BOOL "Link the test programs statically")
