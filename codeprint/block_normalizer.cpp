// SPDX-License-Identifier: MIT
// The block normalizer: the input is cut into blocks of 64 bytes, each block
// becomes one bit mask per steering byte, and the run of the current state
// that starts at a position is the count of set bits in that state's mask
// of run positions. Only the byte that ends a run goes through a table step
// of its own.
#include "codeprint/block_normalizer.h"

#include "codeprint/automaton.h"
#include "codeprint/bits.h"
#include "codeprint/derived_tables.h"

#include <cstring>
#include <utility>

namespace codeprint {
namespace {

// One table step from `state` on an input byte, which leaves the next state
// in `next`; two bytes at `out` must be writable. Returns the new end of the
// written text.
inline unsigned char *TakeStep(int state, unsigned char c, unsigned char *out, int &next) {
    const std::uint32_t step = kByteStep.of[state * 256 + c];
    out[0] = static_cast<unsigned char>(step >> 16);
    out[1] = static_cast<unsigned char>(step >> 24);
    next = static_cast<int>(step & 0xFF);
    return out + (step >> 8 & 3);
}

// The positions in the block of the bytes of a set known at compile time:
// one OR for each of its steering bytes, and none for the others.
template <std::uint32_t steering, bool others, int... j>
std::uint64_t PositionsOf(const BlockBytes &block, std::integer_sequence<int, j...>) {
    return (others ? block.others : 0) | ((steering >> j & 1 ? block.steering[j] : 0) | ...);
}

template <std::uint32_t steering, bool others> std::uint64_t Positions(const BlockBytes &block) {
    return PositionsOf<steering, others>(block, std::make_integer_sequence<int, kSteering.count>{});
}

constexpr std::uint64_t kEvenPositions = 0x5555555555555555;

// Positions in a run of the detour bytes at `detours` and the back bytes
// that pair with them, where every detour byte is a back byte too and
// `detours` starts no sequence before the run does. In each sequence,
// counted from its start, a byte at an even offset leaves and the next comes
// back, so a sequence of odd length needs a back byte after it; where that
// byte is not one, the run ends before the sequence's last byte, which then
// goes through a step of its own (see derived_tables.h).
std::uint64_t ChainPositions(std::uint64_t detours, std::uint64_t back) {
    const std::uint64_t starts = detours & ~(detours << 1);
    // Adding a sequence's start bit to it carries to the position after it.
    const std::uint64_t afterEvenStart = (detours + (starts & kEvenPositions)) & ~detours;
    const std::uint64_t afterOddStart = (detours + (starts & ~kEvenPositions)) & ~detours;
    const std::uint64_t afterOddLength = (afterEvenStart & ~kEvenPositions) | (afterOddStart & kEvenPositions);
    std::uint64_t positions = (detours & ~((afterOddLength & ~back) >> 1)) | (afterOddLength & back);
    // A sequence that reaches the end of the block and has odd length there
    // waits for the next block's first byte.
    if (CountLeadingOnes(detours) % 2 == 1)
        positions &= ~(std::uint64_t{1} << 63);
    return positions;
}

// Positions in the block that continue a run of `state` which starts at
// `from` or later. One function per state, so that its byte sets are
// constants.
template <int state> std::uint64_t RunPositions(const BlockBytes &block, std::size_t from) {
    constexpr RunRule rule = kRunRules.of[state];
    const std::uint64_t stay = Positions<rule.stay.steering, rule.stay.others>(block);
    const std::uint64_t detour =
        Positions<rule.detour.steering, rule.detour.others>(block) & (~std::uint64_t{0} << from);
    const std::uint64_t back = Positions<rule.back.steering, rule.back.others>(block);
    if (rule.detoursChain)
        return stay | ChainPositions(detour, back);
    const std::uint64_t pairs = detour & (back >> 1);
    return stay | pairs | (pairs << 1);
}

// What the runs of one block share.
struct BlockRuns {
    const unsigned char *in;
    std::size_t n;
    BlockBytes block;
    std::uint64_t run[StateCount]; // each state's positions, once found
    std::uint32_t known;           // the states whose positions are in `run`
};

// Takes the run of `state` that starts at i, then the step on the byte that
// ends it, if that byte is in the block, which leaves the next state in
// `current`.
template <int state> inline void TakeRun(BlockRuns &b, int &current, std::size_t &i, unsigned char *&out) {
    // A state's positions, once found, hold for its later runs in the
    // block, unless one starts right after a detour byte of its own.
    if (!(b.known >> state & 1) || (i > 0 && kDetourBytes.of[state * 256 + b.in[i - 1]])) {
        b.run[state] = RunPositions<state>(b.block, i);
        b.known |= std::uint32_t{1} << state;
    }
    const std::size_t length = CountTrailingOnes(b.run[state] >> i);
    std::memcpy(out, b.in + i, kBlock);
    if (kRunRules.of[state].copies)
        out += length;
    i += length;
    if (i < b.n)
        out = TakeStep(state, b.in[i++], out, current);
}

// Takes the run of the current state in that state's own code, reached
// through comparisons that the compiler turns into one jump. There the state
// is a constant, so nothing in the run waits for the table step that chose
// it: the processor predicts the jump and goes on while the step's lookup is
// still under way.
template <int... states> inline void TakeRunOf(BlockRuns &b, int &current, std::size_t &i, unsigned char *&out,
                                               std::integer_sequence<int, states...>) {
    (void)((current == states && (TakeRun<states>(b, current, i, out), true)) || ...);
}

// Normalizes n <= 64 bytes; see Normalize for the slack on both sides.
template <Classifier classify>
unsigned char *NormalizeBlock(int &state, const unsigned char *in, std::size_t n, unsigned char *out) {
    BlockRuns b;
    b.in = in;
    b.n = n;
    b.known = 0;
    classify(in, b.block);
    // The guard for a short last block: the classifiers look at 64 bytes
    // whatever n is, and the bytes past n are taken out of every mask here,
    // before they could pair with a byte of the block.
    if (n < kBlock) {
        const std::uint64_t inBlock = (std::uint64_t{1} << n) - 1;
        for (std::uint64_t &mask : b.block.steering)
            mask &= inBlock;
        b.block.others &= inBlock;
    }
    std::size_t i = 0;
    while (i < n)
        TakeRunOf(b, state, i, out, std::make_integer_sequence<int, StateCount>{});
    return out;
}

} // namespace

// A state that is none of the working ones has no runs: the block loop would
// never move on.
template <Classifier classify>
unsigned char *NormalizeBlocks(State &state, const unsigned char *in, std::size_t n, unsigned char *out) {
    if (!IsWorkingState(state))
        RefuseState(state);
    // The state is kept in a local of its own: the caller's could lie under
    // any byte written, so the compiler would reload it after each write.
    int current = state;
    for (std::size_t done = 0; done < n; done += kBlock)
        out = NormalizeBlock<classify>(current, in + done, n - done < kBlock ? n - done : kBlock, out);
    state = static_cast<State>(current);
    return out;
}

template unsigned char *NormalizeBlocks<ClassifyPortable>(State &, const unsigned char *, std::size_t, unsigned char *);
#if defined(CODEPRINT_HAVE_SSE2)
template unsigned char *NormalizeBlocks<ClassifySse2>(State &, const unsigned char *, std::size_t, unsigned char *);
#endif
#if defined(CODEPRINT_HAVE_NEON)
template unsigned char *NormalizeBlocks<ClassifyNeon>(State &, const unsigned char *, std::size_t, unsigned char *);
#endif
#if defined(CODEPRINT_HAVE_AVX2)
template unsigned char *NormalizeBlocks<ClassifyAvx2>(State &, const unsigned char *, std::size_t, unsigned char *);
#endif

} // namespace codeprint
