// SPDX-License-Identifier: MIT
// The renderer's steps (renderer.h), a part at a time, inlined where the
// parts are rendered: renderer.cpp, a batch at a time, and token_text.cpp
// and token_and_word_texts.cpp, each part where the lexer makes it.
#ifndef TOKENS_RENDERER_STEPS_H
#define TOKENS_RENDERER_STEPS_H

#include "tokens/byte_classes.h"
#include "tokens/punctuators.h"
#include "tokens/renderer.h"

#include <cstring>

namespace tokens {
namespace rendering {

constexpr int kOpenParenthesis = PunctuatorIndex("(");
constexpr int kShiftRight = PunctuatorIndex(">>");

// Most tokens are a few bytes: copied here, not by a call, as two copies
// of a fixed size that overlap, whose length no branch waits for.
inline unsigned char *Write(unsigned char *out, const unsigned char *bytes, std::size_t n) {
    if (n >= 8) {
        if (n > 16) {
            std::memcpy(out, bytes, n);
        } else {
            std::memcpy(out, bytes, 8);
            std::memcpy(out + n - 8, bytes + n - 8, 8);
        }
    } else if (n >= 4) {
        std::memcpy(out, bytes, 4);
        std::memcpy(out + n - 4, bytes + n - 4, 4);
    } else if (n != 0) {
        out[0] = bytes[0];
        out[n / 2] = bytes[n / 2];
        out[n - 1] = bytes[n - 1];
    }
    return out + n;
}

inline unsigned char *CloseRun(Renderer &rd, unsigned char *out) {
    if (rd.runOpen)
        *out++ = '"';
    rd.runOpen = false;
    return out;
}

inline unsigned char *EndDirective(Renderer &rd, unsigned char *out) {
    out = CloseRun(rd, out);
    *out++ = '\n';
    rd.inDirective = false;
    rd.separatorDue = false;
    return out;
}

inline unsigned char *Separate(Renderer &rd, unsigned char *out) {
    if (rd.separatorDue)
        *out++ = rd.inDirective ? ' ' : '\n';
    rd.separatorDue = false;
    return out;
}

inline void CountToken(Renderer &rd, bool identifier) {
    rd.separatorDue = true;
    rd.lastWasIdentifier = identifier;
    if (rd.inDirective && rd.directiveTokens < 255)
        rd.directiveTokens++;
}

// Whether a digit would extend the escape that ends a run.
inline bool Extends(OpenEscape open, unsigned char first) {
    return (open == OpenEscape::Hex && Is(first, HexDigit)) || (open == OpenEscape::Octal && Is(first, OctalDigit));
}

// What a renderer that marks where each unit of its text starts (units.h)
// is told: Unit(out, glued) where a unit's first byte is to be written,
// glued to the one before with no blank. The renderer of --tokens marks
// nothing, and its steps compile to what they were without marks.
struct NoMarks {
    void Unit(const unsigned char *, bool) {}
};

template <class Marks>
inline unsigned char *BeginToken(Renderer &rd, const TokenPart &part, unsigned char *out, Marks &marks) {
    if ((part.place & kLineStart) != 0 && rd.inDirective)
        out = EndDirective(rd, out);
    rd.kind = part.kind;
    rd.closed = rd.suffixed = rd.twoTokens = false;
    if (part.kind == TokenKind::StringLiteral && rd.runOpen && part.prefix == rd.runPrefix) {
        rd.joining = true;
        rd.checkJoin = rd.runEscape != OpenEscape::None;
        rd.joinedBytes = 0;
        return out;
    }
    rd.joining = false;
    out = CloseRun(rd, out);
    const bool glued = part.punctuator == kOpenParenthesis && rd.inDirective && rd.defining &&
                       rd.directiveTokens == 3 && rd.lastWasIdentifier && (part.place & kBlankBefore) == 0;
    if (!glued)
        out = Separate(rd, out);
    rd.separatorDue = false;
    marks.Unit(out, glued);
    if ((part.place & kDirectiveStart) != 0) {
        rd.inDirective = true;
        rd.defining = false;
        rd.directiveTokens = 0;
    }
    if (part.directive == DirectiveName::Define)
        rd.defining = true;
    rd.prefix = part.prefix;
    if (part.punctuator == kShiftRight) {
        rd.twoTokens = true;
        *out++ = '>';
        CountToken(rd, false);
        out = Separate(rd, out);
        marks.Unit(out, false);
        *out++ = '>';
    }
    return out;
}

inline unsigned char *WriteBytes(Renderer &rd, const TokenPart &part, unsigned char *out) {
    // Nearly every part is a spelling: asked first, its branch is foreseen.
    if (part.segment == Segment::Spelling)
        return rd.twoTokens ? out : Write(out, part.bytes, part.length);
    switch (part.segment) {
    case Segment::Opening:
        if (!rd.joining)
            out = Write(out, part.bytes, part.length);
        return out;
    case Segment::Body:
        if (rd.joining && part.length != 0) {
            if (rd.checkJoin && Extends(rd.runEscape, part.bytes[0])) {
                *out++ = '"';
                *out++ = '"';
            }
            rd.checkJoin = false;
            rd.joinedBytes += part.length;
        }
        return Write(out, part.bytes, part.length);
    case Segment::Closing:
        rd.closed = true;
        rd.closingEscape = part.escape;
        return out;
    case Segment::Suffix:
        if (part.length != 0 && !rd.suffixed) {
            *out++ = '"';
            rd.suffixed = true;
        }
        return Write(out, part.bytes, part.length);
    case Segment::Spelling: break;
    }
    return out;
}

// The mark after a run whose last literal its line end left unterminated.
inline unsigned char *MarkUnterminated(Renderer &rd, unsigned char *out) {
    *out++ = '\n';
    *out++ = '\n';
    char digits[20];
    std::size_t n = 0;
    for (std::uint64_t bytes = rd.joinedBytes; n == 0 || bytes != 0; bytes /= 10)
        digits[n++] = static_cast<char>('0' + bytes % 10);
    while (n != 0)
        *out++ = static_cast<unsigned char>(digits[--n]);
    *out++ = '\n';
    rd.separatorDue = false;
    // Its line end ended the directive that it may be in.
    rd.inDirective = false;
    return out;
}

inline unsigned char *EndToken(Renderer &rd, unsigned char *out) {
    if (rd.kind == TokenKind::StringLiteral) {
        const bool joined = rd.joining;
        rd.joining = false;
        if (!rd.closed) {
            rd.runOpen = false;
            if (joined)
                return MarkUnterminated(rd, out);
        } else if (rd.suffixed) {
            rd.runOpen = false;
        } else {
            // The closing quote waits for a literal that may join the run.
            if (!joined)
                rd.runPrefix = rd.prefix;
            if (!joined || rd.joinedBytes != 0)
                rd.runEscape = rd.closingEscape;
            rd.runOpen = true;
        }
        if (joined)
            return out;
    }
    CountToken(rd, rd.kind == TokenKind::Identifier);
    return out;
}

// Writes the text of one part at `out`, telling `marks` where units start;
// returns its end.
template <class Marks> inline __attribute__((always_inline)) unsigned char *
RenderPart(Renderer &rd, const TokenPart &part, unsigned char *out, Marks &marks) {
    // A comment is no token: the next token's place says what it separated.
    // Most parts are made where this is inlined, of a kind known there.
    if (part.kind == TokenKind::Comment)
        return out;
    if ((part.flags & kBegins) != 0)
        out = BeginToken(rd, part, out, marks);
    out = WriteBytes(rd, part, out);
    if ((part.flags & kEnds) != 0)
        out = EndToken(rd, out);
    return out;
}

// Writes the text of one part at `out`; returns its end.
inline __attribute__((always_inline)) unsigned char *RenderPart(Renderer &rd, const TokenPart &part,
                                                                unsigned char *out) {
    NoMarks none;
    return RenderPart(rd, part, out, none);
}

} // namespace rendering
} // namespace tokens

#endif
