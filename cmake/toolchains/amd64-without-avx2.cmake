# SPDX-License-Identifier: MIT
# This machine's own x86-64 build, run under qemu-x86_64 as a Westmere, an
# x86-64 processor with SSE2 (to SSE4.2) and no AVX: codeprint must take its
# SSE2 path there and never execute an AVX2 instruction, whatever the
# processor that runs CI has.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-x86_64 -cpu Westmere)
