// SPDX-License-Identifier: MIT
// The classifier for 64-bit ARM, whose Advanced SIMD (NEON) every processor
// has: compares 16 input bytes at a time with each steering byte.
//
// NEON has no instruction that gathers one bit per byte lane as SSE2's
// movemask does. Each comparison gives 0xFF or 0x00 per lane; keeping a
// different bit in each lane (1, 2, 4, ... 128 for lanes 0-7 and again for
// 8-15) and adding neighbouring lanes pairwise three times folds the 16
// lanes into 16 bits.
#include "classify.h"

#if defined(CODEPRINT_HAVE_NEON)
#include <arm_neon.h>

namespace {

const std::uint8_t kLaneBits[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};

// Bit i of the result is set where lane i of `matches` is all ones.
inline std::uint64_t LaneMask(uint8x16_t matches, uint8x16_t laneBits) {
    const uint8x16_t bits = vandq_u8(matches, laneBits);
    uint8x16_t sums = vpaddq_u8(bits, bits);
    sums = vpaddq_u8(sums, sums);
    sums = vpaddq_u8(sums, sums);
    return vgetq_lane_u8(sums, 0) | static_cast<std::uint64_t>(vgetq_lane_u8(sums, 1)) << 8;
}

} // namespace

void ClassifyNeon(const unsigned char *in, BlockBytes &block) {
    const uint8x16_t laneBits = vld1q_u8(kLaneBits);
    uint8x16_t chunk[4];
    for (int c = 0; c < 4; c++)
        chunk[c] = vld1q_u8(in + 16 * c);
    std::uint64_t steering = 0;
    for (int j = 0; j < kSteering.count; j++) {
        const uint8x16_t wanted = vdupq_n_u8(kSteering.byte[j]);
        std::uint64_t found = 0;
        for (int c = 0; c < 4; c++)
            found |= LaneMask(vceqq_u8(chunk[c], wanted), laneBits) << (16 * c);
        block.steering[j] = found;
        steering |= found;
    }
    block.others = ~steering;
}
#endif
