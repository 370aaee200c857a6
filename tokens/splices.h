// SPDX-License-Identifier: MIT
// Line splices, which a compiler takes out of the text before it reads
// tokens, as clang takes them: a backslash, any number of blanks (space,
// tab, vertical tab, form feed), and a line end of LF, CR, CRLF or LFCR.
// Inside a literal or a header name, whose blanks are kept, at most
// kMostLiteralBlanks blanks: with more, the backslash is a backslash, so
// that what waits between two pieces of a text for the rest of a splice
// stays small even where its bytes must be kept.
//
// This is the one place that decides what a splice is: the lexer asks it
// at every backslash, inside a piece (SpliceAtBackslash) and across two
// (StepSplice, a byte at a time).
#ifndef TOKENS_SPLICES_H
#define TOKENS_SPLICES_H

#include "tokens/byte_classes.h"

#include <cstddef>
#include <cstdint>

namespace tokens {

enum class SpliceContext : std::uint8_t { Code, Literal };

constexpr std::size_t kMostLiteralBlanks = 64;

// The end of the text, stepped like a byte.
constexpr int kEndOfText = -1;

// What the bytes after a backslash have shown so far.
struct SpliceScan {
    std::uint64_t blanks = 0;
    unsigned char lineEnd = 0; // the first byte of the line end, once read
};

enum class SpliceStep : std::uint8_t {
    More,       // the byte may belong to a splice: the next one decides
    NoSplice,   // the backslash is a backslash, and this byte no splice's
    EndsBefore, // a splice, which ended before this byte
    EndsWith,   // a splice, which this byte ends: the other half of CRLF or LFCR
};

// Steps the byte c (or kEndOfText) after the backslash and the bytes that
// `scan` has seen.
constexpr SpliceStep StepSplice(SpliceScan &scan, int c, SpliceContext context) {
    if (scan.lineEnd != 0)
        return Is(c, LineEnd) && c != scan.lineEnd ? SpliceStep::EndsWith : SpliceStep::EndsBefore;
    if (Is(c, SpliceBlank)) {
        if (context == SpliceContext::Literal && scan.blanks == kMostLiteralBlanks)
            return SpliceStep::NoSplice;
        scan.blanks++;
        return SpliceStep::More;
    }
    if (Is(c, LineEnd)) {
        scan.lineEnd = static_cast<unsigned char>(c);
        return SpliceStep::More;
    }
    return SpliceStep::NoSplice;
}

struct SpliceAt {
    enum Verdict : std::uint8_t {
        Undecided, // the bytes end before they say, and the text goes on
        None,      // the backslash is a backslash
        Splice,
    } verdict;
    std::size_t length; // of a splice, its backslash included
};

// What the backslash at `at` begins, given the bytes up to `end` and
// whether the text ends there.
constexpr SpliceAt SpliceAtBackslash(const unsigned char *at, const unsigned char *end, bool final,
                                     SpliceContext context) {
    SpliceScan scan;
    for (const unsigned char *p = at + 1;; p++) {
        if (p == end && !final)
            return {SpliceAt::Undecided, 0};
        switch (StepSplice(scan, p < end ? *p : kEndOfText, context)) {
        case SpliceStep::More: break;
        case SpliceStep::NoSplice: return {SpliceAt::None, 0};
        case SpliceStep::EndsBefore: return {SpliceAt::Splice, static_cast<std::size_t>(p - at)};
        case SpliceStep::EndsWith: return {SpliceAt::Splice, static_cast<std::size_t>(p + 1 - at)};
        }
    }
}

} // namespace tokens

#endif
