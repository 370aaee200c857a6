// SPDX-License-Identifier: MIT
// Runs of bytes that no rule of the lexer looks at one by one: the bytes of
// an identifier, blanks between tokens, the inside of a comment or a
// literal. Each function returns where the run that starts at `p` ends,
// `end` at most, exactly as a loop over the byte classes (byte_classes.h)
// would: 16 bytes at a time with the vectors that every processor of its
// kind has (SSE2 on x86-64, NEON on 64-bit ARM), else that loop itself.
// The vectors only skip bytes that they are sure of, and leave any other
// to the classes, so that no rule is decided here: where they stop, the
// loop over the classes takes the next byte, and they go on after it.
// Nothing is read past `end`.
#ifndef TOKENS_SPANS_H
#define TOKENS_SPANS_H

#include "tokens/byte_classes.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#define TOKENS_SPANS_SSE2 1
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#define TOKENS_SPANS_NEON 1
#endif

namespace tokens {

// Bytes in `classes`, from p.
inline const unsigned char *SpanClassesPlainly(const unsigned char *p, const unsigned char *end,
                                               std::uint16_t classes) {
    while (p < end && (kByteClasses.of[*p] & classes) != 0)
        p++;
    return p;
}

// Bytes outside `classes`, from p.
inline const unsigned char *SpanOtherPlainly(const unsigned char *p, const unsigned char *end, std::uint16_t classes) {
    while (p < end && (kByteClasses.of[*p] & classes) == 0)
        p++;
    return p;
}

#if defined(TOKENS_SPANS_SSE2)

using Block = __m128i;
inline Block LoadBlock(const unsigned char *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
inline Block Splat(char c) { return _mm_set1_epi8(c); }
inline Block Equal(Block x, char c) { return _mm_cmpeq_epi8(x, Splat(c)); }
// x in [low, high], for bytes below 0x80 and low above 0.
inline Block Within(Block x, char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(x, Splat(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(x, Splat(static_cast<char>(high + 1))));
}
inline Block AboveAscii(Block x) { return _mm_cmplt_epi8(x, _mm_setzero_si128()); }
inline Block Either(Block a, Block b) { return _mm_or_si128(a, b); }
inline Block Lowered(Block x) { return _mm_or_si128(x, Splat(0x20)); }
// Bit i set where byte i of the mask is.
inline unsigned Bits(Block mask) { return static_cast<unsigned>(_mm_movemask_epi8(mask)); }

#elif defined(TOKENS_SPANS_NEON)

using Block = uint8x16_t;
inline Block LoadBlock(const unsigned char *p) { return vld1q_u8(p); }
inline Block Splat(char c) { return vdupq_n_u8(static_cast<std::uint8_t>(c)); }
inline Block Equal(Block x, char c) { return vceqq_u8(x, Splat(c)); }
inline Block Within(Block x, char low, char high) {
    return vandq_u8(vcgeq_u8(x, Splat(low)), vcleq_u8(x, Splat(high)));
}
inline Block AboveAscii(Block x) { return vcgeq_u8(x, vdupq_n_u8(0x80)); }
inline Block Either(Block a, Block b) { return vorrq_u8(a, b); }
inline Block Lowered(Block x) { return vorrq_u8(x, vdupq_n_u8(0x20)); }
inline unsigned Bits(Block mask) {
    // A bit a byte: weigh each lane by its place and add up each half.
    static const std::uint8_t kWeights[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t weighted = vandq_u8(mask, vld1q_u8(kWeights));
    return vaddv_u8(vget_low_u8(weighted)) | static_cast<unsigned>(vaddv_u8(vget_high_u8(weighted))) << 8;
}

#endif

#if defined(TOKENS_SPANS_SSE2) || defined(TOKENS_SPANS_NEON)

inline unsigned FirstSet(unsigned bits) { return static_cast<unsigned>(__builtin_ctz(bits)); }

// What the vectors are sure of: letters, digits, _ and bytes above 0x7F
// are word bytes; blanks and line ends are space.
inline Block SureWordBytes(Block x) {
    return Either(Either(Within(Lowered(x), 'a', 'z'), Within(x, '0', '9')), Either(Equal(x, '_'), AboveAscii(x)));
}
inline Block SureSpace(Block x) { return Either(Either(Equal(x, ' '), Within(x, '\t', '\r')), Equal(x, '\0')); }

// From p, the bytes that `sure` takes, then, at the first that it does not,
// the bytes of `classes`, and so on.
template <typename Sure> inline const unsigned char *SpanClasses(const unsigned char *p, const unsigned char *end,
                                                                 std::uint16_t classes, Sure sure) {
    // Most runs are short: their first bytes are looked at one by one.
    for (int i = 0; i < 4; i++, p++)
        if (p == end || (kByteClasses.of[*p] & classes) == 0)
            return p;
    while (end - p >= 16) {
        const unsigned others = ~Bits(sure(LoadBlock(p))) & 0xFFFF;
        if (others == 0) {
            p += 16;
            continue;
        }
        p += FirstSet(others);
        if ((kByteClasses.of[*p] & classes) == 0)
            return p;
        p++;
    }
    return SpanClassesPlainly(p, end, classes);
}

// From p, to the first byte that `stops` finds, which the classes then
// say is in `classes` or not.
template <typename Stops> inline const unsigned char *SpanOther(const unsigned char *p, const unsigned char *end,
                                                                std::uint16_t classes, Stops stops) {
    while (end - p >= 16) {
        const unsigned found = Bits(stops(LoadBlock(p)));
        if (found == 0) {
            p += 16;
            continue;
        }
        p += FirstSet(found);
        if ((kByteClasses.of[*p] & classes) != 0)
            return p;
        p++;
    }
    return SpanOtherPlainly(p, end, classes);
}

inline const unsigned char *SpanWord(const unsigned char *p, const unsigned char *end, std::uint16_t classes) {
    return SpanClasses(p, end, classes, SureWordBytes);
}

// Blanks and line ends from p; `lineEnd` says whether any of them was a
// line end.
inline const unsigned char *SpanSpace(const unsigned char *p, const unsigned char *end, bool &lineEnd) {
    // Most runs are a blank or a line end and a few blanks.
    for (int i = 0; i < 2; i++, p++) {
        if (p == end || (kByteClasses.of[*p] & (Space | LineEnd)) == 0)
            return p;
        lineEnd |= (kByteClasses.of[*p] & LineEnd) != 0;
    }
    unsigned lineEnds = 0;
    while (end - p >= 16) {
        const Block x = LoadBlock(p);
        const unsigned space = Bits(SureSpace(x));
        const unsigned ends = Bits(Either(Equal(x, '\n'), Equal(x, '\r')));
        if (space == 0xFFFF) {
            lineEnds |= ends;
            p += 16;
            continue;
        }
        const unsigned run = FirstSet(~space & 0xFFFF);
        lineEnd |= (lineEnds | (ends & ((1u << run) - 1))) != 0;
        return p + run;
    }
    lineEnd |= lineEnds != 0;
    for (; p < end && (kByteClasses.of[*p] & (Space | LineEnd)) != 0; p++)
        lineEnd |= (kByteClasses.of[*p] & LineEnd) != 0;
    return p;
}

// To the first byte of `classes` (StringStop, CharStop, LineCommentStop),
// which are few: a quote or an apostrophe, a backslash, line ends.
inline const unsigned char *SpanToStop(const unsigned char *p, const unsigned char *end, std::uint16_t classes) {
    return SpanOther(p, end, classes, [](Block x) {
        return Either(Either(Equal(x, '"'), Equal(x, '\'')), Either(Equal(x, '\\'), Within(x, '\n', '\r')));
    });
}

#else

inline const unsigned char *SpanWord(const unsigned char *p, const unsigned char *end, std::uint16_t classes) {
    return SpanClassesPlainly(p, end, classes);
}
inline const unsigned char *SpanSpace(const unsigned char *p, const unsigned char *end, bool &lineEnd) {
    for (; p < end && (kByteClasses.of[*p] & (Space | LineEnd)) != 0; p++)
        lineEnd |= (kByteClasses.of[*p] & LineEnd) != 0;
    return p;
}
inline const unsigned char *SpanToStop(const unsigned char *p, const unsigned char *end, std::uint16_t classes) {
    return SpanOtherPlainly(p, end, classes);
}

#endif

} // namespace tokens

#endif
