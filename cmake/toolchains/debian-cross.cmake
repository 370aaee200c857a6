# SPDX-License-Identifier: MIT
# Shared part of the cross toolchains: Debian's cross compiler for
# kit_cross_triple, its libraries under /usr/<triple>, and qemu-user
# (kit_cross_qemu) to run the target's programs, through which CTest runs
# the tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${kit_cross_processor})
set(CMAKE_CXX_COMPILER ${kit_cross_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${kit_cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# kit_cross_launcher, when a toolchain sets it, is put in front of qemu.
set(CMAKE_CROSSCOMPILING_EMULATOR ${kit_cross_launcher} /usr/bin/${kit_cross_qemu} -L /usr/${kit_cross_triple})
