// SPDX-License-Identifier: MIT
// The MD5 lanes for any processor: four lanes of plain 32-bit words, whose
// four independent chains the processor can run side by side; and one
// lane, which the lanes of every path use where too few are busy for a
// wider step to pay. Words are assembled from single bytes, little-endian
// whatever the processor.
#include "codeprint/md5_lane_paths.h"

#define CODEPRINT_LANES_TARGET
#include "codeprint/md5_steps.h"

namespace codeprint {
namespace {

// One lane: a plain 32-bit word.
struct OneWord {
    static constexpr int kLanes = 1;
    using Vector = std::uint32_t;

    CODEPRINT_LANES_INLINE static Vector Add(Vector x, Vector y) { return x + y; }
    CODEPRINT_LANES_INLINE static Vector And(Vector x, Vector y) { return x & y; }
    CODEPRINT_LANES_INLINE static Vector Xor(Vector x, Vector y) { return x ^ y; }
    CODEPRINT_LANES_INLINE static Vector AndNot(Vector x, Vector y) { return x & ~y; }
    CODEPRINT_LANES_INLINE static Vector OrNot(Vector x, Vector y) { return x | ~y; }
    template <int s> CODEPRINT_LANES_INLINE static Vector RotateLeft(Vector x) { return x << s | x >> (32 - s); }
    CODEPRINT_LANES_INLINE static Vector LoadState(const std::uint32_t *words) { return words[0]; }
    CODEPRINT_LANES_INLINE static void StoreState(std::uint32_t *words, Vector v) { words[0] = v; }
    CODEPRINT_LANES_INLINE static void LoadWords(const unsigned char *const at[kLanes], Vector x[16]) {
        for (int w = 0; w < 16; w++) {
            const unsigned char *bytes = at[0] + 4 * w;
            x[w] = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
                   std::uint32_t{bytes[3]} << 24;
        }
    }
};

// Four lanes: four words, as pairs of pairs rather than an array, so that
// each word is a variable of its own, kept in a register even where the
// sanitizers keep local arrays in memory (an array made the 64 steps take
// minutes to compile there, and run no faster here).
using FourWords = TwoRegisters<TwoRegisters<OneWord>>;

} // namespace

void CompressMd5LanesPortable(std::uint32_t state[4][kMostMd5Lanes], const unsigned char *const blocks[kMostMd5Lanes],
                              std::size_t count) {
    CompressLanes<FourWords>(state, blocks, count);
}

void CompressMd5OneLane(std::uint32_t state[4][kMostMd5Lanes], const unsigned char *const blocks[kMostMd5Lanes],
                        std::size_t count) {
    CompressLanes<OneWord>(state, blocks, count);
}

} // namespace codeprint
