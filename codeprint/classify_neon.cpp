// SPDX-License-Identifier: MIT
// The classifier for 64-bit ARM, whose Advanced SIMD (NEON) every processor
// has: compares 16 input bytes at a time with each steering byte.
//
// NEON has no instruction that gathers one bit per byte lane as SSE2's
// movemask does. Each comparison gives 0xFF or 0x00 per lane; keeping a
// different bit in each lane (1, 2, 4, ... 128 for lanes 0-7 and again for
// 8-15) and adding neighbouring lanes pairwise folds the four 16-lane
// results of a block into the eight bytes of one 64-bit mask.
#include "codeprint/classify.h"

#if defined(CODEPRINT_HAVE_NEON)
#include <arm_neon.h>

namespace codeprint {

namespace {

const std::uint8_t kLaneBits[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};

// The bits of a 16-byte comparison, lane k's at its lane bit.
inline uint8x16_t LaneBits(uint8x16_t chunk, uint8x16_t wanted, uint8x16_t laneBits) {
    return vandq_u8(vceqq_u8(chunk, wanted), laneBits);
}

} // namespace

void ClassifyNeon(const unsigned char *in, BlockBytes &block) {
    const uint8x16_t laneBits = vld1q_u8(kLaneBits);
    const uint8x16_t chunk0 = vld1q_u8(in), chunk1 = vld1q_u8(in + 16);
    const uint8x16_t chunk2 = vld1q_u8(in + 32), chunk3 = vld1q_u8(in + 48);
    std::uint64_t steering = 0;
    // Unrolled, each steering byte's comparison value is a constant.
#pragma GCC unroll 16
    for (int j = 0; j < kSteering.count; j++) {
        const uint8x16_t wanted = vdupq_n_u8(kSteering.byte[j]);
        // Pairs, then quads, then octets of lanes: byte k of the last sum
        // holds the bits of bytes 8k to 8k + 7 of the block.
        const uint8x16_t quads =
            vpaddq_u8(vpaddq_u8(LaneBits(chunk0, wanted, laneBits), LaneBits(chunk1, wanted, laneBits)),
                      vpaddq_u8(LaneBits(chunk2, wanted, laneBits), LaneBits(chunk3, wanted, laneBits)));
        const std::uint64_t found = vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(quads, quads)), 0);
        block.steering[j] = found;
        steering |= found;
    }
    block.others = ~steering;
}
} // namespace codeprint
#endif
