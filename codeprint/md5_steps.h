// SPDX-License-Identifier: MIT
// MD5's 64 steps (RFC 1321, section 3.4) written once, as a template over
// the vector that holds one chaining word of every lane. Each lane path
// (md5_lanes_*.cpp) defines, before it includes this file,
// CODEPRINT_LANES_TARGET (the attribute that compiles a function for its
// instructions, or nothing), and, in its unnamed namespace, a type with the
// operations below on its Vector, with which it instantiates
// CompressLanes. A function instantiated with a type of an unnamed
// namespace is its file's alone, so that none compiled for one instruction
// set can stand in for another file's.
#ifndef CODEPRINT_MD5_STEPS_H
#define CODEPRINT_MD5_STEPS_H

#include "codeprint/md5_lanes.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace codeprint {

// Every step and every operation of a path is compiled into the one loop
// of its compression, so that the chaining words and the message words stay
// in registers.
#define CODEPRINT_LANES_INLINE inline __attribute__((always_inline))

// The added constants T[1..64]: the integer part of 2^32 * |sin j|.
constexpr std::uint32_t kMd5Added[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// The added constants, each repeated for every lane, so that a path loads
// one as a whole vector rather than spread it over the lanes step by step.
struct Md5AddedInLanes {
    alignas(64) std::uint32_t step[64][kMostMd5Lanes];
};
constexpr Md5AddedInLanes MakeMd5AddedInLanes() {
    Md5AddedInLanes table{};
    for (int j = 0; j < 64; j++)
        for (int lane = 0; lane < kMostMd5Lanes; lane++)
            table.step[j][lane] = kMd5Added[j];
    return table;
}
inline constexpr Md5AddedInLanes kMd5AddedInLanes = MakeMd5AddedInLanes();

// The left rotations, four a round, taken in turn.
constexpr int kMd5Rotation[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The message word of step j: the m-th step of round 1 takes word m, of
// round 2 word 1 + 5m, of round 3 word 5 + 3m, of round 4 word 7m, mod 16.
constexpr int Md5Word(int j) {
    const int m = j % 16;
    switch (j / 16) {
    case 0: return m;
    case 1: return (1 + 5 * m) % 16;
    case 2: return (5 + 3 * m) % 16;
    default: return (7 * m) % 16;
    }
}

// Step j: of the four chaining words r[0..3] (A, B, C, D), it changes the
// one at (4 - j % 4) % 4, in the roles of RFC 1321's a, b, c and d as its
// steps rotate them. G is (b & d) | (c & ~d), whose two terms never share a
// bit, and so also their sum: the term without b is added before b is
// known, which takes an operation off the chain that each step waits for.
template <typename Ops, int j> CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE void
Md5Step(typename Ops::Vector r[4], const typename Ops::Vector x[16], const std::uint32_t (*added)[kMostMd5Lanes]) {
    using V = typename Ops::Vector;
    constexpr int ia = (4 - j % 4) % 4, ib = (ia + 1) % 4, ic = (ia + 2) % 4, id = (ia + 3) % 4;
    const V b = r[ib], c = r[ic], d = r[id];
    V sum = Ops::Add(Ops::Add(r[ia], x[Md5Word(j)]), Ops::LoadState(added[j]));
    if constexpr (j < 16)
        sum = Ops::Add(sum, Ops::Xor(d, Ops::And(b, Ops::Xor(c, d))));
    else if constexpr (j < 32)
        sum = Ops::Add(Ops::Add(sum, Ops::AndNot(c, d)), Ops::And(b, d));
    else if constexpr (j < 48)
        sum = Ops::Add(sum, Ops::Xor(Ops::Xor(b, c), d));
    else
        sum = Ops::Add(sum, Ops::Xor(c, Ops::OrNot(b, d)));
    r[ia] = Ops::Add(b, Ops::template RotateLeft<kMd5Rotation[j / 16][j % 4]>(sum));
}

template <typename Ops, int... j>
CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE void Md5Steps(typename Ops::Vector r[4], const typename Ops::Vector x[16],
                                                            const std::uint32_t (*added)[kMostMd5Lanes],
                                                            std::integer_sequence<int, j...>) {
    (Md5Step<Ops, j>(r, x, added), ...);
}

// Two registers of One's lanes, whose independent chains the processor
// runs side by side: a vector operation takes a cycle or two to give its
// result, and each MD5 step waits for the one before, so that one register
// alone would leave the processor idle most of the time.
template <typename One> struct TwoRegisters {
    static constexpr int kLanes = 2 * One::kLanes;
    struct Vector {
        typename One::Vector low, high;
    };

    CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static Vector Add(Vector x, Vector y) {
        return {One::Add(x.low, y.low), One::Add(x.high, y.high)};
    }
    CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static Vector And(Vector x, Vector y) {
        return {One::And(x.low, y.low), One::And(x.high, y.high)};
    }
    CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static Vector Xor(Vector x, Vector y) {
        return {One::Xor(x.low, y.low), One::Xor(x.high, y.high)};
    }
    CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static Vector AndNot(Vector x, Vector y) {
        return {One::AndNot(x.low, y.low), One::AndNot(x.high, y.high)};
    }
    CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static Vector OrNot(Vector x, Vector y) {
        return {One::OrNot(x.low, y.low), One::OrNot(x.high, y.high)};
    }
    template <int s> CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static Vector RotateLeft(Vector x) {
        return {One::template RotateLeft<s>(x.low), One::template RotateLeft<s>(x.high)};
    }
    CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static Vector LoadState(const std::uint32_t *words) {
        return {One::LoadState(words), One::LoadState(words + One::kLanes)};
    }
    CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static void StoreState(std::uint32_t *words, Vector v) {
        One::StoreState(words, v.low);
        One::StoreState(words + One::kLanes, v.high);
    }
    CODEPRINT_LANES_TARGET CODEPRINT_LANES_INLINE static void LoadWords(const unsigned char *const at[kLanes],
                                                                        Vector x[16]) {
        typename One::Vector low[16], high[16];
        One::LoadWords(at, low);
        One::LoadWords(at + One::kLanes, high);
        for (int w = 0; w < 16; w++)
            x[w] = {low[w], high[w]};
    }
};

// The compression of `count` blocks in every lane of Ops::kLanes.
template <typename Ops> CODEPRINT_LANES_TARGET void CompressLanes(std::uint32_t state[4][kMostMd5Lanes],
                                                                  const unsigned char *const blocks[kMostMd5Lanes],
                                                                  std::size_t count) {
    using V = typename Ops::Vector;
    V r[4];
    for (int w = 0; w < 4; w++)
        r[w] = Ops::LoadState(state[w]);
    const unsigned char *at[Ops::kLanes];
    for (int lane = 0; lane < Ops::kLanes; lane++)
        at[lane] = blocks[lane];
    // Hidden from the compiler, which would otherwise make each constant
    // again at every step rather than add it from memory.
    const std::uint32_t(*added)[kMostMd5Lanes] = kMd5AddedInLanes.step;
    __asm__("" : "+r"(added));
    for (std::size_t block = 0; block < count; block++) {
        V x[16];
        Ops::LoadWords(at, x);
        const V before[4] = {r[0], r[1], r[2], r[3]};
        Md5Steps<Ops>(r, x, added, std::make_integer_sequence<int, 64>{});
        for (int w = 0; w < 4; w++)
            r[w] = Ops::Add(r[w], before[w]);
        for (int lane = 0; lane < Ops::kLanes; lane++)
            at[lane] += 64;
    }
    for (int w = 0; w < 4; w++)
        Ops::StoreState(state[w], r[w]);
}

} // namespace codeprint

#endif
