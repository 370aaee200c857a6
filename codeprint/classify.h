// SPDX-License-Identifier: MIT
// Block classifiers: each turns 64 input bytes into one bit mask per byte
// that steers the automaton, so that the block normalizer finds runs with bit
// operations. They all give the same masks; the wider ones are faster.
#ifndef CODEPRINT_CLASSIFY_H
#define CODEPRINT_CLASSIFY_H

#include "codeprint/derived_tables.h"
#include "codeprint/instruction_sets.h"

#include <cstddef>
#include <cstdint>

namespace codeprint {

constexpr std::size_t kBlock = 64;

// Bit i of steering[j] is set when byte i is kSteering.byte[j]; bit i of
// others when it is any other byte.
struct BlockBytes {
    std::uint64_t steering[kSteering.count];
    std::uint64_t others;
};

// Classifies the 64 bytes at `in`, all of which must be readable. For a
// short last block the bits past its end describe whatever bytes lie there;
// the block normalizer masks them off.
using Classifier = void (*)(const unsigned char *in, BlockBytes &block);

void ClassifyPortable(const unsigned char *in, BlockBytes &block);

#if defined(CODEPRINT_HAVE_SSE2)
void ClassifySse2(const unsigned char *in, BlockBytes &block);
#endif

#if defined(CODEPRINT_HAVE_NEON)
void ClassifyNeon(const unsigned char *in, BlockBytes &block);
#endif

// Only for processors that have AVX2, which dispatch.cpp asks first.
#if defined(CODEPRINT_HAVE_AVX2)
void ClassifyAvx2(const unsigned char *in, BlockBytes &block);
#endif

} // namespace codeprint

#endif
