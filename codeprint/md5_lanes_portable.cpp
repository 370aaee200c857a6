// SPDX-License-Identifier: MIT
// The MD5 lanes for any processor: four lanes of plain 32-bit words, whose
// four independent chains the processor can run side by side; and one
// lane, which the lanes of every path use where too few are busy for a
// wider step to pay. Words are assembled from single bytes, little-endian
// whatever the processor.
#include "md5_lane_paths.h"

#define CODEPRINT_LANES_TARGET
#include "md5_steps.h"

namespace codeprint {
namespace {

template <int lanes>
struct PortableOps {
    static constexpr int kLanes = lanes;
    struct Vector {
        std::uint32_t lane[kLanes];
    };

    template <typename Operation>
    CODEPRINT_LANES_INLINE static Vector EachLane(Vector x, Vector y, Operation operation) {
        Vector z;
        for (int l = 0; l < kLanes; l++)
            z.lane[l] = operation(x.lane[l], y.lane[l]);
        return z;
    }
    CODEPRINT_LANES_INLINE static Vector Add(Vector x, Vector y) { return EachLane(x, y, [](std::uint32_t a, std::uint32_t b) { return a + b; }); }
    CODEPRINT_LANES_INLINE static Vector And(Vector x, Vector y) { return EachLane(x, y, [](std::uint32_t a, std::uint32_t b) { return a & b; }); }
    CODEPRINT_LANES_INLINE static Vector Xor(Vector x, Vector y) { return EachLane(x, y, [](std::uint32_t a, std::uint32_t b) { return a ^ b; }); }
    CODEPRINT_LANES_INLINE static Vector AndNot(Vector x, Vector y) {
        return EachLane(x, y, [](std::uint32_t a, std::uint32_t b) { return a & ~b; });
    }
    CODEPRINT_LANES_INLINE static Vector OrNot(Vector x, Vector y) {
        return EachLane(x, y, [](std::uint32_t a, std::uint32_t b) { return a | ~b; });
    }
    template <int s>
    CODEPRINT_LANES_INLINE static Vector RotateLeft(Vector x) {
        for (std::uint32_t &word : x.lane)
            word = word << s | word >> (32 - s);
        return x;
    }
    CODEPRINT_LANES_INLINE static Vector LoadState(const std::uint32_t *words) {
        Vector v;
        for (int l = 0; l < kLanes; l++)
            v.lane[l] = words[l];
        return v;
    }
    CODEPRINT_LANES_INLINE static void StoreState(std::uint32_t *words, Vector v) {
        for (int l = 0; l < kLanes; l++)
            words[l] = v.lane[l];
    }
    CODEPRINT_LANES_INLINE static void LoadWords(const unsigned char *const at[kLanes], Vector x[16]) {
        for (int w = 0; w < 16; w++)
            for (int l = 0; l < kLanes; l++) {
                const unsigned char *bytes = at[l] + 4 * w;
                x[w].lane[l] = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
                               std::uint32_t{bytes[3]} << 24;
            }
    }
};

} // namespace

void CompressMd5LanesPortable(std::uint32_t state[4][kMostMd5Lanes], const unsigned char *const blocks[kMostMd5Lanes],
                              std::size_t count) {
    CompressLanes<PortableOps<4>>(state, blocks, count);
}

void CompressMd5OneLane(std::uint32_t state[4][kMostMd5Lanes], const unsigned char *const blocks[kMostMd5Lanes],
                        std::size_t count) {
    CompressLanes<PortableOps<1>>(state, blocks, count);
}

} // namespace codeprint
