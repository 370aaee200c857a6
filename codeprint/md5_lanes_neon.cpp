// SPDX-License-Identifier: MIT
// The MD5 lanes for 64-bit ARM, whose Advanced SIMD (NEON) every processor
// has: four lanes, a 32-bit word each in a 128-bit register, in two
// registers that run side by side: eight lanes. A rotation is a shift and a
// shift-and-insert. Each block's sixteen words are gathered from four
// lanes' blocks by four 4-by-4 transposes.
#include "codeprint/md5_lane_paths.h"

#if defined(CODEPRINT_HAVE_NEON)
#include <arm_neon.h>

#define CODEPRINT_LANES_TARGET
#include "codeprint/md5_steps.h"

namespace codeprint {
namespace {

struct NeonOps {
    static constexpr int kLanes = 4;
    using Vector = uint32x4_t;

    CODEPRINT_LANES_INLINE static Vector Add(Vector x, Vector y) { return vaddq_u32(x, y); }
    CODEPRINT_LANES_INLINE static Vector And(Vector x, Vector y) { return vandq_u32(x, y); }
    CODEPRINT_LANES_INLINE static Vector Xor(Vector x, Vector y) { return veorq_u32(x, y); }
    CODEPRINT_LANES_INLINE static Vector AndNot(Vector x, Vector y) { return vbicq_u32(x, y); }
    CODEPRINT_LANES_INLINE static Vector OrNot(Vector x, Vector y) { return vornq_u32(x, y); }
    template <int s> CODEPRINT_LANES_INLINE static Vector RotateLeft(Vector x) {
        return vsriq_n_u32(vshlq_n_u32(x, s), x, 32 - s);
    }
    CODEPRINT_LANES_INLINE static Vector LoadState(const std::uint32_t *words) { return vld1q_u32(words); }
    CODEPRINT_LANES_INLINE static void StoreState(std::uint32_t *words, Vector v) { vst1q_u32(words, v); }
    CODEPRINT_LANES_INLINE static void LoadWords(const unsigned char *const at[kLanes], Vector x[16]) {
        for (int group = 0; group < 4; group++) {
            const uint32x4x2_t p = vtrnq_u32(vreinterpretq_u32_u8(vld1q_u8(at[0] + 16 * group)),
                                             vreinterpretq_u32_u8(vld1q_u8(at[1] + 16 * group)));
            const uint32x4x2_t q = vtrnq_u32(vreinterpretq_u32_u8(vld1q_u8(at[2] + 16 * group)),
                                             vreinterpretq_u32_u8(vld1q_u8(at[3] + 16 * group)));
            x[4 * group] = vcombine_u32(vget_low_u32(p.val[0]), vget_low_u32(q.val[0]));
            x[4 * group + 1] = vcombine_u32(vget_low_u32(p.val[1]), vget_low_u32(q.val[1]));
            x[4 * group + 2] = vcombine_u32(vget_high_u32(p.val[0]), vget_high_u32(q.val[0]));
            x[4 * group + 3] = vcombine_u32(vget_high_u32(p.val[1]), vget_high_u32(q.val[1]));
        }
    }
};

} // namespace

void CompressMd5LanesNeon(std::uint32_t state[4][kMostMd5Lanes], const unsigned char *const blocks[kMostMd5Lanes],
                          std::size_t count) {
    CompressLanes<TwoRegisters<NeonOps>>(state, blocks, count);
}

} // namespace codeprint
#endif
