// SPDX-License-Identifier: MIT
// codeprint: prints the MD5 fingerprint of a C-like source text read on
// standard input, after normalizing it so that comments, the layout of white
// space and line continuations do not change the fingerprint.
//
// The normalization is a finite automaton held as data: GetCharCode sorts
// each input value into a character class, and `table` gives, for the current
// state and that class, which bytes to write and the next state.
#include "md5.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Character classes: the columns of the table.
enum CharClass : int {
    LineEnd,     // line feed, carriage return
    Blank,       // space, horizontal tab
    Slash,       // '/'
    Star,        // '*'
    DoubleQuote, // '"'
    SingleQuote, // '\''
    Backslash,   // '\\'
    OtherByte,   // every other byte, NUL and 0x80-0xFF included
    EndOfInput,  // EOF
    ClassCount
};

// Automaton states: the rows of the table. "AfterSpace" states are those in
// which the last byte written is a collapsed space, so that white space and
// comments that follow write no second one.
enum State : int {
    InCode,
    InString,
    InCharLiteral,
    InBlockComment,
    InLineCommentAfterSpace,
    InLineComment,
    InCodeAfterSpace,
    SlashHeldAfterSpace,
    SlashHeld,
    BlockCommentStar,
    AfterSlashBackslash,
    StringEscape,
    CharLiteralEscape,
    BackslashHeldAfterSpace,
    BackslashHeld,
    InBlockCommentAfterSpace,
    BlockCommentStarAfterSpace,
    StateCount,
    Finished = 255
};

// Bytes an entry writes, in this order when several are set.
enum EntryFlag : std::int32_t {
    EmitBackslash = 0x800,
    EmitSlash = 0x400,
    EmitSpace = 0x200,
    EmitInput = 0x100,
};
constexpr std::int32_t NextStateMask = 0xFF;

constexpr int GetCharCode(int c) {
    switch (c) {
    case '\n': case '\r': return LineEnd;
    case ' ': case '\t': return Blank;
    case '/': return Slash;
    case '*': return Star;
    case '"': return DoubleQuote;
    case '\'': return SingleQuote;
    case '\\': return Backslash;
    case EOF: return EndOfInput;
    default: return OtherByte;
    }
}

// One row per state, one column per class. An entry is read as flags and a
// next state: 0x206 writes a space (EmitSpace) and goes to state 6
// (InCodeAfterSpace); 0x50A writes a slash, then the input byte, and goes to
// state 10 (AfterSlashBackslash). Entries that drop a byte after a held slash
// or backslash (0x400, 0x800, 0x401, 0x402) are deliberate: stored
// fingerprints depend on every entry.
constexpr std::int32_t table[StateCount * ClassCount] = {
    //  LineEnd Blank  Slash  Star   DQuote SQuote BSlash Other  EOF
    0x206, 0x206, 0x008, 0x100, 0x101, 0x102, 0x00E, 0x100, 0x0FF, // InCode
    0x101, 0x101, 0x101, 0x101, 0x100, 0x101, 0x10B, 0x101, 0x0FF, // InString
    0x102, 0x102, 0x102, 0x102, 0x102, 0x100, 0x10C, 0x102, 0x0FF, // InCharLiteral
    0x003, 0x003, 0x003, 0x009, 0x003, 0x003, 0x003, 0x003, 0x0FF, // InBlockComment
    0x006, 0x004, 0x004, 0x004, 0x004, 0x004, 0x004, 0x004, 0x0FF, // InLineCommentAfterSpace
    0x206, 0x005, 0x005, 0x005, 0x005, 0x005, 0x005, 0x005, 0x0FF, // InLineComment
    0x006, 0x006, 0x007, 0x100, 0x101, 0x102, 0x00D, 0x100, 0x0FF, // InCodeAfterSpace
    0x606, 0x606, 0x004, 0x00F, 0x401, 0x402, 0x50A, 0x400, 0x4FF, // SlashHeldAfterSpace
    0x606, 0x606, 0x005, 0x003, 0x401, 0x402, 0x50A, 0x400, 0x4FF, // SlashHeld
    0x003, 0x003, 0x000, 0x003, 0x003, 0x003, 0x003, 0x003, 0x0FF, // BlockCommentStar
    0x100, 0x100, 0x100, 0x100, 0x100, 0x100, 0x100, 0x100, 0x0FF, // AfterSlashBackslash
    0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x0FF, // StringEscape
    0x102, 0x102, 0x102, 0x102, 0x102, 0x102, 0x102, 0x102, 0x0FF, // CharLiteralEscape
    0x006, 0x800, 0x800, 0x800, 0x800, 0x800, 0x800, 0x800, 0x0FF, // BackslashHeldAfterSpace
    0x206, 0x800, 0x800, 0x800, 0x800, 0x800, 0x800, 0x800, 0x0FF, // BackslashHeld
    0x00F, 0x00F, 0x00F, 0x010, 0x00F, 0x00F, 0x00F, 0x00F, 0x0FF, // InBlockCommentAfterSpace
    0x00F, 0x00F, 0x006, 0x00F, 0x00F, 0x00F, 0x00F, 0x00F, 0x0FF, // BlockCommentStarAfterSpace
};

// The driver relies on these properties of the table: every run ends at the
// end of input and only there, and one step writes at most two bytes.
constexpr bool TableIsWellFormed() {
    for (int s = 0; s < StateCount; s++) {
        for (int k = 0; k < ClassCount; k++) {
            const std::int32_t e = table[s * ClassCount + k];
            const int next = e & NextStateMask;
            const int writes = !!(e & EmitBackslash) + !!(e & EmitSlash) +
                               !!(e & EmitSpace) + !!(e & EmitInput);
            if ((e & ~0xFFF) != 0 || writes > 2)
                return false;
            if ((k == EndOfInput) != (next == Finished))
                return false;
            if (next != Finished && next >= StateCount)
                return false;
            if (k == EndOfInput && (e & EmitInput))
                return false;
        }
    }
    return true;
}
static_assert(TableIsWellFormed(), "transition table breaks the driver's assumptions");
static_assert(GetCharCode('\r') == LineEnd && GetCharCode('\t') == Blank &&
                  GetCharCode('\v') == OtherByte && GetCharCode(0) == OtherByte &&
                  GetCharCode(0xFF) == OtherByte && GetCharCode(EOF) == EndOfInput,
              "character classes");

// Bit counts, with the compiler's instructions where it has them.
inline int CountTrailingZeros(std::uint64_t bits) {
#if defined(__GNUC__)
    return __builtin_ctzll(bits);
#else
    int n = 0;
    for (; !(bits & 1); bits >>= 1)
        n++;
    return n;
#endif
}

inline std::size_t CountTrailingOnes(std::uint64_t bits) {
    return ~bits == 0 ? 64 : static_cast<std::size_t>(CountTrailingZeros(~bits));
}

inline std::size_t CountLeadingOnes(std::uint64_t bits) {
#if defined(__GNUC__)
    return ~bits == 0 ? 64 : static_cast<std::size_t>(__builtin_clzll(~bits));
#else
    std::size_t n = 0;
    for (; bits >> 63; bits <<= 1)
        n++;
    return n;
#endif
}

// ---------------------------------------------------------------------------
// The fast path. Everything below is derived from GetCharCode and `table` at
// compile time, never written by hand a second time.
//
// Most bytes leave the automaton in its state and write either themselves
// (identifiers, literals) or nothing (comments, indentation). Such bytes come
// in long runs, and a run is taken whole: the input is cut into blocks of 64
// bytes, each block becomes one bit mask per steering byte, and the run that
// starts at a position is the count of set bits in the current state's mask.
// Only the byte that ends a run goes through a table step of its own.

// The bytes whose class is not OtherByte: the only ones that the classifier
// looks for. Every other byte behaves like every other OtherByte.
struct SteeringBytes {
    unsigned char byte[256];
    int count;
};

constexpr SteeringBytes MakeSteeringBytes() {
    SteeringBytes steering{};
    for (int b = 0; b < 256; b++)
        if (GetCharCode(b) != OtherByte)
            steering.byte[steering.count++] = static_cast<unsigned char>(b);
    return steering;
}
constexpr SteeringBytes kSteering = MakeSteeringBytes();
static_assert(kSteering.count == 9, "nine bytes steer the automaton");

constexpr int kAnyOtherByte = 'a';
static_assert(GetCharCode(kAnyOtherByte) == OtherByte, "stands for every OtherByte");

// A set of input bytes: some steering bytes (bit j for kSteering.byte[j])
// and, when `others` is set, every OtherByte.
struct ByteSet {
    std::uint32_t steering;
    bool others;
};

// Does the step from `state` on byte c write exactly c (when `copying`) or
// nothing (when not), and lead to `next`?
constexpr bool StepPassesThrough(int state, int c, int next, bool copying) {
    const std::int32_t e = table[state * ClassCount + GetCharCode(c)];
    if ((e & NextStateMask) != next)
        return false;
    const std::int32_t flags = e & ~NextStateMask;
    if (!copying)
        return flags == 0;
    return flags == EmitInput || (flags == EmitSpace && c == ' ') ||
           (flags == EmitSlash && c == '/') || (flags == EmitBackslash && c == '\\');
}

constexpr ByteSet BytesPassingThrough(int state, int next, bool copying) {
    ByteSet set{0, StepPassesThrough(state, kAnyOtherByte, next, copying)};
    for (int j = 0; j < kSteering.count; j++)
        if (StepPassesThrough(state, kSteering.byte[j], next, copying))
            set.steering |= std::uint32_t{1} << j;
    return set;
}

constexpr bool IsEmpty(ByteSet set) { return set.steering == 0 && !set.others; }

constexpr bool Contains(ByteSet set, int c) {
    if (GetCharCode(c) == OtherByte)
        return set.others;
    for (int j = 0; j < kSteering.count; j++)
        if (kSteering.byte[j] == c)
            return set.steering >> j & 1;
    return false;
}

// How a state's runs are taken. A run is made of `stay` bytes and of pairs
// of a `detour` byte, which leaves the state, and a `back` byte right after
// it, which comes straight back; each writes itself (or nothing), as a
// single blank between two words does. When the detour bytes are back bytes
// too (`chains`), they pair up along a sequence of them, as escapes do in a
// literal and stars do in a comment: the 1st, 3rd, ... byte of a sequence
// leaves, the next comes back.
struct RunRule {
    bool copies;  // run bytes are written as they are; else dropped
    bool chains;
    ByteSet stay;
    ByteSet detour;
    ByteSet back;
};

constexpr bool IsSubset(ByteSet a, ByteSet b) {
    return (a.steering & ~b.steering) == 0 && (!a.others || b.others);
}

constexpr int Size(ByteSet set) {
    int n = set.others ? 256 - kSteering.count : 0;
    for (int j = 0; j < kSteering.count; j++)
        n += set.steering >> j & 1;
    return n;
}

// Of the states that a detour could pass through, the one with the most back
// bytes is taken: its pairs are the likeliest.
constexpr RunRule MakeRunRule(int state) {
    RunRule rule{};
    rule.copies = !IsEmpty(BytesPassingThrough(state, state, true));
    rule.stay = BytesPassingThrough(state, state, rule.copies);
    for (int via = 0; via < StateCount; via++) {
        if (via == state)
            continue;
        const ByteSet back = BytesPassingThrough(via, state, rule.copies);
        ByteSet detour = BytesPassingThrough(state, via, rule.copies);
        const bool chains = IsSubset(detour, back);
        if (!chains) {
            // Detours that are also back bytes would pair up ambiguously.
            detour.steering &= ~back.steering;
            detour.others = detour.others && !back.others;
        }
        if (!IsEmpty(detour) && Size(back) > Size(rule.back)) {
            rule.chains = chains;
            rule.detour = detour;
            rule.back = back;
        }
    }
    return rule;
}

struct RunRuleTable {
    RunRule of[StateCount];
};

constexpr RunRuleTable MakeRunRuleTable() {
    RunRuleTable rules{};
    for (int s = 0; s < StateCount; s++)
        rules.of[s] = MakeRunRule(s);
    return rules;
}
constexpr RunRuleTable kRunRules = MakeRunRuleTable();
static_assert(kRunRules.of[InCode].copies && !kRunRules.of[InCode].chains &&
                  Contains(kRunRules.of[InCode].detour, ' ') &&
                  !Contains(kRunRules.of[InCode].detour, '\t') &&
                  !kRunRules.of[InBlockComment].copies && kRunRules.of[InBlockComment].chains &&
                  Contains(kRunRules.of[InBlockComment].detour, '*') &&
                  kRunRules.of[InString].chains && Contains(kRunRules.of[InString].detour, '\\'),
              "runs follow from the table");

// The table step for every state and byte value, with the bytes that it
// writes worked out: bits 0-7 hold the next state, bits 8-9 how many bytes
// are written, bits 16-23 and 24-31 the first and second of them.
struct ByteStepTable {
    std::uint32_t of[StateCount * 256];
};

constexpr std::uint32_t MakeByteStep(int state, int c) {
    const std::int32_t e = table[state * ClassCount + GetCharCode(c)];
    std::uint32_t step = static_cast<std::uint32_t>(e & NextStateMask);
    int length = 0;
    const auto add = [&](int byte) {
        step |= static_cast<std::uint32_t>(byte & 0xFF) << (16 + 8 * length);
        length++;
    };
    if (e & EmitBackslash) add('\\');
    if (e & EmitSlash) add('/');
    if (e & EmitSpace) add(' ');
    if (e & EmitInput) add(c);
    return step | static_cast<std::uint32_t>(length) << 8;
}

constexpr ByteStepTable MakeByteStepTable() {
    ByteStepTable steps{};
    for (int s = 0; s < StateCount; s++)
        for (int c = 0; c < 256; c++)
            steps.of[s * 256 + c] = MakeByteStep(s, c);
    return steps;
}
constexpr ByteStepTable kByteStep = MakeByteStepTable();

// One table step on an input byte; two bytes at `out` must be writable.
// Returns the new end of the written text.
inline unsigned char *Step(int &state, unsigned char c, unsigned char *out) {
    const std::uint32_t step = kByteStep.of[state * 256 + c];
    out[0] = static_cast<unsigned char>(step >> 16);
    out[1] = static_cast<unsigned char>(step >> 24);
    state = static_cast<int>(step & 0xFF);
    return out + (step >> 8 & 3);
}

// The step on the end-of-input value.
inline unsigned char *StepEnd(int &state, unsigned char *out) {
    const std::int32_t e = table[state * ClassCount + EndOfInput];
    if (e & EmitBackslash) *out++ = '\\';
    if (e & EmitSlash) *out++ = '/';
    if (e & EmitSpace) *out++ = ' ';
    state = e & NextStateMask;
    return out;
}

// A block of up to 64 input bytes as bit masks: bit i of steering[j] is set
// when byte i is kSteering.byte[j]; bit i of others when it is any OtherByte.
constexpr std::size_t kBlock = 64;
struct BlockBytes {
    std::uint64_t steering[kSteering.count];
    std::uint64_t others;
};

void ClassifyPortable(const unsigned char *in, std::size_t n, BlockBytes &block) {
    struct SteeringIndex {
        signed char of[256];
    };
    constexpr SteeringIndex index = [] {
        SteeringIndex idx{};
        for (int b = 0; b < 256; b++)
            idx.of[b] = -1;
        for (int j = 0; j < kSteering.count; j++)
            idx.of[kSteering.byte[j]] = static_cast<signed char>(j);
        return idx;
    }();
    for (std::uint64_t &mask : block.steering)
        mask = 0;
    block.others = 0;
    for (std::size_t i = 0; i < n; i++) {
        const int j = index.of[in[i]];
        std::uint64_t &mask = j < 0 ? block.others : block.steering[j];
        mask |= std::uint64_t{1} << i;
    }
}

#if defined(__SSE2__)
// Compares 16 input bytes at a time with each steering byte.
void ClassifySse2(const unsigned char *in, std::size_t n, BlockBytes &block) {
    if (n < kBlock) {
        ClassifyPortable(in, n, block);
        return;
    }
    __m128i chunk[4];
    for (int c = 0; c < 4; c++)
        chunk[c] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 16 * c));
    std::uint64_t steering = 0;
    for (int j = 0; j < kSteering.count; j++) {
        const __m128i wanted = _mm_set1_epi8(static_cast<char>(kSteering.byte[j]));
        std::uint64_t found = 0;
        for (int c = 0; c < 4; c++) {
            const auto bits = static_cast<std::uint32_t>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(chunk[c], wanted)));
            found |= std::uint64_t{bits} << (16 * c);
        }
        block.steering[j] = found;
        steering |= found;
    }
    block.others = ~steering;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define CODEPRINT_HAVE_AVX2 1
// The same with 32 bytes at a time, for processors that have AVX2.
__attribute__((target("avx2"))) void ClassifyAvx2(const unsigned char *in, std::size_t n,
                                                  BlockBytes &block) {
    if (n < kBlock) {
        ClassifyPortable(in, n, block);
        return;
    }
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 32));
    std::uint64_t steering = 0;
    for (int j = 0; j < kSteering.count; j++) {
        const __m256i wanted = _mm256_set1_epi8(static_cast<char>(kSteering.byte[j]));
        const auto lowBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
        const auto highBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
        const std::uint64_t found = lowBits | std::uint64_t{highBits} << 32;
        block.steering[j] = found;
        steering |= found;
    }
    block.others = ~steering;
}
#endif

inline std::uint64_t Positions(const BlockBytes &block, ByteSet set) {
    std::uint64_t mask = set.others ? block.others : 0;
    for (std::uint32_t bits = set.steering; bits != 0; bits &= bits - 1)
        mask |= block.steering[CountTrailingZeros(bits)];
    return mask;
}

constexpr std::uint64_t kEvenPositions = 0x5555555555555555;

// Positions in a run of the bytes of chains (of the detour bytes) and the
// back bytes that pair with them, where chains starts no sequence before
// the run does. In each sequence, counted from its start, a byte at an even
// offset leaves and the next comes back, so a sequence of odd length needs a
// back byte after it; where that byte is not one, the run ends before the
// sequence's last byte, which then goes through a step of its own.
std::uint64_t ChainPositions(std::uint64_t chains, std::uint64_t back) {
    const std::uint64_t starts = chains & ~(chains << 1);
    // Adding a sequence's start bit to it carries to the position after it.
    const std::uint64_t afterEvenStart = (chains + (starts & kEvenPositions)) & ~chains;
    const std::uint64_t afterOddStart = (chains + (starts & ~kEvenPositions)) & ~chains;
    const std::uint64_t afterOddLength =
        (afterEvenStart & ~kEvenPositions) | (afterOddStart & kEvenPositions);
    std::uint64_t positions = (chains & ~((afterOddLength & ~back) >> 1)) | (afterOddLength & back);
    // A sequence that reaches the end of the block and has odd length there
    // waits for the next block's first byte.
    if (chains >> 63) {
        const int start = 64 - static_cast<int>(CountLeadingOnes(chains));
        if ((64 - start) % 2 == 1)
            positions &= ~(std::uint64_t{1} << 63);
    }
    return positions;
}

// Positions in the block that continue a run of `state` which starts at
// `from` or later. One function per state, so that its byte sets are
// constants.
template <int state>
std::uint64_t RunPositions(const BlockBytes &block, std::size_t from) {
    constexpr RunRule rule = kRunRules.of[state];
    const std::uint64_t stay = Positions(block, rule.stay);
    const std::uint64_t detour = Positions(block, rule.detour) & (~std::uint64_t{0} << from);
    const std::uint64_t back = Positions(block, rule.back);
    if (rule.chains)
        return stay | ChainPositions(detour, back);
    const std::uint64_t pairs = detour & (back >> 1);
    return stay | pairs | (pairs << 1);
}

using RunPositionsFunction = std::uint64_t (*)(const BlockBytes &, std::size_t);

template <int... states>
constexpr std::array<RunPositionsFunction, sizeof...(states)>
MakeRunPositionsTable(std::integer_sequence<int, states...>) {
    return {RunPositions<states>...};
}
constexpr auto kRunPositions = MakeRunPositionsTable(std::make_integer_sequence<int, StateCount>{});

// Whether a byte is a detour byte of a state. A run that starts right after
// one, reached through a step from another state, may not pair it.
struct DetourByteTable {
    bool of[StateCount * 256];
};

constexpr DetourByteTable MakeDetourByteTable() {
    DetourByteTable detours{};
    for (int s = 0; s < StateCount; s++)
        for (int c = 0; c < 256; c++)
            detours.of[s * 256 + c] = Contains(kRunRules.of[s].detour, c);
    return detours;
}
constexpr DetourByteTable kDetourBytes = MakeDetourByteTable();

// Normalizes n <= 64 bytes. The 64 bytes from `in` must be readable, and
// 2n + 64 bytes at `out` writable: runs are copied 64 bytes at a time.
using Classifier = void (*)(const unsigned char *, std::size_t, BlockBytes &);

template <Classifier classify>
inline unsigned char *NormalizeBlock(int &state, const unsigned char *in, std::size_t n,
                                     unsigned char *out) {
    BlockBytes block;
    classify(in, n, block);
    const std::uint64_t inBlock = n == kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    std::uint64_t run[StateCount];
    std::uint32_t known = 0;
    std::size_t i = 0;
    while (i < n) {
        // A state's positions, once found, hold for its later runs in the
        // block, unless one starts right after a detour byte of its own.
        if (!(known >> state & 1) || (i > 0 && kDetourBytes.of[state * 256 + in[i - 1]])) {
            run[state] = kRunPositions[state](block, i) & inBlock;
            known |= std::uint32_t{1} << state;
        }
        const std::size_t length = CountTrailingOnes(run[state] >> i);
        std::memcpy(out, in + i, kBlock);
        out += kRunRules.of[state].copies ? length : 0;
        i += length;
        if (i < n)
            out = Step(state, in[i++], out);
    }
    return out;
}

// Normalizes n bytes, with the same slack as NormalizeBlock past both ends.
template <Classifier classify>
unsigned char *NormalizeWith(int &state, const unsigned char *in, std::size_t n, unsigned char *out) {
    for (std::size_t done = 0; done < n; done += kBlock)
        out = NormalizeBlock<classify>(state, in + done, n - done < kBlock ? n - done : kBlock, out);
    return out;
}

#if defined(__SSE2__)
constexpr Classifier kBaselineClassifier = ClassifySse2;
#else
constexpr Classifier kBaselineClassifier = ClassifyPortable;
#endif

#if defined(CODEPRINT_HAVE_AVX2)
bool ProcessorHasAvx2() {
    __builtin_cpu_init();  // may run before the library's own constructor
    return __builtin_cpu_supports("avx2");
}
const bool kHaveAvx2 = ProcessorHasAvx2();

__attribute__((target("avx2"))) unsigned char *NormalizeAvx2(int &state, const unsigned char *in,
                                                             std::size_t n, unsigned char *out) {
    return NormalizeWith<ClassifyAvx2>(state, in, n, out);
}
#endif

// With the widest classifier that the processor has.
unsigned char *Normalize(int &state, const unsigned char *in, std::size_t n, unsigned char *out) {
#if defined(CODEPRINT_HAVE_AVX2)
    if (kHaveAvx2)
        return NormalizeAvx2(state, in, n, out);
#endif
    return NormalizeWith<kBaselineClassifier>(state, in, n, out);
}

#if !defined(CODEPRINT_NO_MAIN)
namespace {

const char *programName = "codeprint";

[[noreturn]] void Fail(const char *what, int error) {
    std::fprintf(stderr, "%s: %s: %s\n", programName, what, std::strerror(error));
    std::exit(EXIT_FAILURE);
}

// Reads what is there, up to `size` bytes; 0 at the end of the input. A
// read error is no end of input: a fingerprint of part of the text would
// be taken for the fingerprint of the whole.
std::size_t ReadInput(unsigned char *buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            Fail("read error", errno);
    }
}

constexpr std::size_t kReadSize = 64 * 1024;
unsigned char input[kReadSize + kBlock];
unsigned char text[2 * kReadSize + kBlock];

} // namespace

int main() {
    MD5_CTX context;
    unsigned char digest[16];
    int state = InCode;

    MD5Init(&context);
    while (const std::size_t n = ReadInput(input, kReadSize)) {
        const unsigned char *end = Normalize(state, input, n, text);
        MD5Update(&context, text, static_cast<std::uint32_t>(end - text));
    }
    const unsigned char *end = StepEnd(state, text);
    MD5Update(&context, text, static_cast<std::uint32_t>(end - text));
    MD5Final(digest, &context);

    for (unsigned char byte : digest)
        std::printf("%02x", byte);
    std::putchar('\n');
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        Fail("write error", errno);
    return 0;
}
#endif
