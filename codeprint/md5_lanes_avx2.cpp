// SPDX-License-Identifier: MIT
// The MD5 lanes for x86-64 processors with AVX2: eight lanes, a 32-bit word
// each in a 256-bit register, in two registers that run side by side:
// sixteen lanes. Each block's sixteen words are gathered from eight lanes'
// blocks by two 8-by-8 transposes.
//
// This file is compiled for every x86-64 processor; only its functions are
// compiled for AVX2, through their target attribute (see
// classify_avx2.cpp for why not a flag for the whole file).
#include "codeprint/md5_lane_paths.h"

#if defined(CODEPRINT_HAVE_AVX2)
#include <immintrin.h>

#define CODEPRINT_LANES_TARGET __attribute__((target("avx2")))
#include "codeprint/md5_steps.h"

namespace codeprint {
namespace {

struct Avx2Ops {
    static constexpr int kLanes = 8;
    using Vector = __m256i;

    CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static Vector Add(Vector x, Vector y) {
        return _mm256_add_epi32(x, y);
    }
    CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static Vector And(Vector x, Vector y) {
        return _mm256_and_si256(x, y);
    }
    CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static Vector Xor(Vector x, Vector y) {
        return _mm256_xor_si256(x, y);
    }
    CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static Vector AndNot(Vector x, Vector y) {
        return _mm256_andnot_si256(y, x);
    }
    CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static Vector OrNot(Vector x, Vector y) {
        return _mm256_or_si256(x, _mm256_xor_si256(y, _mm256_set1_epi32(-1)));
    }
    template <int s> CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static Vector RotateLeft(Vector x) {
        return _mm256_or_si256(_mm256_slli_epi32(x, s), _mm256_srli_epi32(x, 32 - s));
    }
    CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static Vector LoadState(const std::uint32_t *words) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(words));
    }
    CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static void StoreState(std::uint32_t *words, Vector v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(words), v);
    }
    // Words 8 * half to 8 * half + 7 of the eight lanes' blocks, one word a
    // register: pairs of lanes interleaved, then pairs of pairs, then the
    // 128-bit halves of lanes 0-3 and 4-7 put together.
    CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static void Transpose(const unsigned char *const at[kLanes], int half,
                                                                        Vector x[16]) {
        Vector r[8];
        for (int l = 0; l < 8; l++)
            r[l] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at[l] + 32 * half));
        Vector t[8], u[8];
        for (int p = 0; p < 4; p++) {
            t[2 * p] = _mm256_unpacklo_epi32(r[2 * p], r[2 * p + 1]);
            t[2 * p + 1] = _mm256_unpackhi_epi32(r[2 * p], r[2 * p + 1]);
        }
        for (int q = 0; q < 2; q++) {
            u[4 * q] = _mm256_unpacklo_epi64(t[4 * q], t[4 * q + 2]);
            u[4 * q + 1] = _mm256_unpackhi_epi64(t[4 * q], t[4 * q + 2]);
            u[4 * q + 2] = _mm256_unpacklo_epi64(t[4 * q + 1], t[4 * q + 3]);
            u[4 * q + 3] = _mm256_unpackhi_epi64(t[4 * q + 1], t[4 * q + 3]);
        }
        for (int w = 0; w < 4; w++) {
            x[8 * half + w] = _mm256_permute2x128_si256(u[w], u[4 + w], 0x20);
            x[8 * half + 4 + w] = _mm256_permute2x128_si256(u[w], u[4 + w], 0x31);
        }
    }
    CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static void LoadWords(const unsigned char *const at[kLanes],
                                                                        Vector x[16]) {
        Transpose(at, 0, x);
        Transpose(at, 1, x);
    }
};

} // namespace

__attribute__((target("avx2"))) void CompressMd5LanesAvx2(std::uint32_t state[4][kMostMd5Lanes],
                                                          const unsigned char *const blocks[kMostMd5Lanes],
                                                          std::size_t count) {
    CompressLanes<TwoRegisters<Avx2Ops>>(state, blocks, count);
}

} // namespace codeprint
#endif
