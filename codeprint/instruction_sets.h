// SPDX-License-Identifier: MIT
// The instruction sets for which this build compiles code of their own:
// the classifiers (classify.h) and the MD5 lanes (md5_lane_paths.h) each
// have a path for every one. Only dispatch.cpp chooses among them.
#ifndef CODEPRINT_INSTRUCTION_SETS_H
#define CODEPRINT_INSTRUCTION_SETS_H

// Every x86-64 processor, and 32-bit x86 ones built for it, have SSE2.
#if defined(__SSE2__)
#define CODEPRINT_HAVE_SSE2 1
#endif

// Every arm64 processor has NEON. Its lanes are folded into masks, and
// loaded as words, in little-endian order, the byte order of Debian's
// arm64.
#if defined(__aarch64__) && !defined(__ARM_BIG_ENDIAN)
#define CODEPRINT_HAVE_NEON 1
#endif

// Compiled for every x86-64 processor; run only on those that have AVX2,
// which dispatch.cpp asks first.
#if defined(__x86_64__)
#define CODEPRINT_HAVE_AVX2 1
#endif

#endif
