// SPDX-License-Identifier: MIT
// The classifier for x86-64 processors with AVX2: compares 32 input bytes at
// a time with each steering byte.
//
// This file is compiled for every x86-64 processor; only ClassifyAvx2 itself
// is compiled for AVX2, through its target attribute. A compiler flag for the
// whole file would also compile for AVX2 any inline function that the file
// shares with others, and the linker could keep that copy for all callers,
// which would then fail on processors without AVX2.
#include "codeprint/classify.h"

#if defined(CODEPRINT_HAVE_AVX2)
#include <immintrin.h>

namespace codeprint {

__attribute__((target("avx2"))) void ClassifyAvx2(const unsigned char *in, BlockBytes &block) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 32));
    std::uint64_t steering = 0;
    // Unrolled, each steering byte's comparison value is a constant.
#pragma GCC unroll 16
    for (int j = 0; j < kSteering.count; j++) {
        const __m256i wanted = _mm256_set1_epi8(static_cast<char>(kSteering.byte[j]));
        const auto lowBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
        const auto highBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
        const std::uint64_t found = lowBits | std::uint64_t{highBits} << 32;
        block.steering[j] = found;
        steering |= found;
    }
    block.others = ~steering;
}
} // namespace codeprint
#endif
