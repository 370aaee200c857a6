// SPDX-License-Identifier: MIT
// The classifier for x86 processors with SSE2 (every x86-64 one): compares 16
// input bytes at a time with each steering byte.
#include "codeprint/classify.h"

#if defined(CODEPRINT_HAVE_SSE2)
#include <emmintrin.h>

namespace codeprint {

void ClassifySse2(const unsigned char *in, BlockBytes &block) {
    __m128i chunk[4];
    for (int c = 0; c < 4; c++)
        chunk[c] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 16 * c));
    std::uint64_t steering = 0;
    // Unrolled, each steering byte's comparison value is a constant.
#pragma GCC unroll 16
    for (int j = 0; j < kSteering.count; j++) {
        const __m128i wanted = _mm_set1_epi8(static_cast<char>(kSteering.byte[j]));
        std::uint64_t found = 0;
        for (int c = 0; c < 4; c++) {
            const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk[c], wanted)));
            found |= std::uint64_t{bits} << (16 * c);
        }
        block.steering[j] = found;
        steering |= found;
    }
    block.others = ~steering;
}
} // namespace codeprint
#endif
