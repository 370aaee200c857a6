# SPDX-License-Identifier: MIT
# This machine's own x86-64 build, run under qemu-x86_64 as a Sandy Bridge,
# an x86-64 processor with AVX but no AVX2: codeprint must take its SSE2
# path there and never execute an AVX2 instruction, whatever the processor
# that runs CI has. A dispatch that asked the processor for AVX where it
# needs AVX2 would take the AVX2 path there, and die. The two features that
# qemu cannot emulate are left out, so that it says nothing of them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-x86_64 -cpu SandyBridge,-x2apic,-tsc-deadline)
