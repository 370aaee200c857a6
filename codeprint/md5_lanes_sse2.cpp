// SPDX-License-Identifier: MIT
// The MD5 lanes for x86 processors with SSE2 (every x86-64 one): four
// lanes, a 32-bit word each in a 128-bit register, in two registers that
// run side by side: eight lanes. Each block's sixteen words are gathered
// from four lanes' blocks by four 4-by-4 transposes.
#include "codeprint/md5_lane_paths.h"

#if defined(CODEPRINT_HAVE_SSE2)
#include <emmintrin.h>

#define CODEPRINT_LANES_TARGET
#include "codeprint/md5_steps.h"

namespace codeprint {
namespace {

// Supplies the SSE2 operations from which CompressLanes builds MD5, with TwoRegisters pairing two
// of these vectors for eight lanes. State goes in through LoadState, each block through LoadWords,
// and the state comes back through StoreState after the last block. LoadState also fetches the
// added constants at every step.
struct Sse2Ops {
    static constexpr int kLanes = 4;
    using Vector = __m128i;

    CODEPRINT_LANES_INLINE static Vector Add(Vector x, Vector y) { return _mm_add_epi32(x, y); }
    CODEPRINT_LANES_INLINE static Vector And(Vector x, Vector y) { return _mm_and_si128(x, y); }
    CODEPRINT_LANES_INLINE static Vector Xor(Vector x, Vector y) { return _mm_xor_si128(x, y); }
    // The intrinsic complements its first operand, so the arguments are swapped to give x & ~y.
    CODEPRINT_LANES_INLINE static Vector AndNot(Vector x, Vector y) { return _mm_andnot_si128(y, x); }
    CODEPRINT_LANES_INLINE static Vector OrNot(Vector x, Vector y) {
        // SSE2 has no complement instruction; XOR with all ones inverts y.
        return _mm_or_si128(x, _mm_xor_si128(y, _mm_set1_epi32(-1)));
    }
    template <int s> CODEPRINT_LANES_INLINE static Vector RotateLeft(Vector x) {
        return _mm_or_si128(_mm_slli_epi32(x, s), _mm_srli_epi32(x, 32 - s));
    }
    CODEPRINT_LANES_INLINE static Vector LoadState(const std::uint32_t *words) {
        // The unaligned load asks nothing of the caller's state array, whose alignment is not
        // declared.
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(words));
    }
    CODEPRINT_LANES_INLINE static void StoreState(std::uint32_t *words, Vector v) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(words), v);
    }
    CODEPRINT_LANES_INLINE static void LoadWords(const unsigned char *const at[kLanes], Vector x[16]) {
        for (int group = 0; group < 4; group++) {
            // x86 is little-endian, as MD5's words are, so the bytes need no swapping.
            const Vector r0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at[0] + 16 * group));
            const Vector r1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at[1] + 16 * group));
            const Vector r2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at[2] + 16 * group));
            const Vector r3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at[3] + 16 * group));
            // With lanes a to d, t0 becomes a0 b0 a1 b1 and t1 c0 d0 c1 d1; joining their low
            // halves gives word 0 of every lane, a0 b0 c0 d0, and their high halves word 1.
            const Vector t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
            const Vector t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
            x[4 * group] = _mm_unpacklo_epi64(t0, t1);
            x[4 * group + 1] = _mm_unpackhi_epi64(t0, t1);
            x[4 * group + 2] = _mm_unpacklo_epi64(t2, t3);
            x[4 * group + 3] = _mm_unpackhi_epi64(t2, t3);
        }
    }
};

} // namespace

// Only the first eight lanes are read or written, and a count of zero leaves the state unchanged.
void CompressMd5LanesSse2(std::uint32_t state[4][kMostMd5Lanes], const unsigned char *const blocks[kMostMd5Lanes],
                          std::size_t count) {
    CompressLanes<TwoRegisters<Sse2Ops>>(state, blocks, count);
}

} // namespace codeprint
#endif
