// SPDX-License-Identifier: MIT
// The token lexer's steps (lexer.h), over any sink of parts: lexer.cpp
// hands its parts out a batch at a time, and token_text.cpp and
// token_and_word_texts.cpp render them where they are made. Only those
// three include this.
#ifndef TOKENS_LEXER_STEPS_H
#define TOKENS_LEXER_STEPS_H

#include "tokens/lexer.h"
#include "tokens/punctuators.h"
#include "tokens/spans.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>

namespace tokens {
namespace steps {

// The paths that every token takes are inlined into the loop that lexes
// a piece; what backslashes need is kept out of it.
#define TOKENS_HOT inline __attribute__((always_inline))
#define TOKENS_COLD __attribute__((noinline))

// The window ends before the next char is known.
constexpr int kMore = -2;

// The bytes that one call of the lexer reads: a piece of the text, or the
// bytes carried from the last piece stitched to the start of this one.
struct Window {
    const unsigned char *begin;
    const unsigned char *end;
    const unsigned char *stop; // return at the first place to go on from, here or past
    bool final;                // the text ends at `end`
    // Offsets in the text: the bytes from `mapped` on are the piece's, the
    // first at `mappedOffset`; before them, the carried bytes, each with its
    // own, then a held backslash and its blanks.
    const unsigned char *mapped;
    std::uint64_t mappedOffset;
    const unsigned char *carriedEnd;
    const std::uint64_t *carriedOffsets;
    std::uint64_t heldOffset;
};

// The splice that the backslash at `at` begins. What was carried and held
// was read as splices were taken out: it is never read so again.
inline SpliceAt SpliceOf(const Window &w, const unsigned char *at, SpliceContext context) {
    if (at < w.mapped)
        return {SpliceAt::None, 0};
    return SpliceAtBackslash(at, w.end, w.final, context);
}

// The offset of a byte carried or held from the last piece: a carried
// byte's own, or the held backslash's and those of the blanks that follow
// it in the text.
TOKENS_COLD inline std::uint64_t OffsetBeforeMapped(const Window &w, const unsigned char *at) {
    if (at < w.carriedEnd)
        return w.carriedOffsets[at - w.begin];
    return w.heldOffset + static_cast<std::uint64_t>(at - w.carriedEnd);
}

TOKENS_HOT std::uint64_t OffsetAt(const Window &w, const unsigned char *at) {
    if (at >= w.mapped)
        return w.mappedOffset + static_cast<std::uint64_t>(at - w.mapped);
    return OffsetBeforeMapped(w, at);
}

// One char of the text, splices taken out.
struct Char {
    int c;                     // a byte, kEndOfText, or kMore
    const unsigned char *at;   // its byte, past any splices; with kMore, where more is needed
    const unsigned char *next; // past it
};

TOKENS_COLD inline Char PeekPastBackslash(const Window &w, const unsigned char *at, SpliceContext context) {
    for (;;) {
        const SpliceAt splice = SpliceOf(w, at, context);
        if (splice.verdict == SpliceAt::Undecided)
            return {kMore, at, at};
        if (splice.verdict == SpliceAt::None)
            return {'\\', at, at + 1};
        at += splice.length;
        if (at == w.end)
            return {w.final ? kEndOfText : kMore, at, at};
        if (*at != '\\')
            return {*at, at, at + 1};
    }
}

// The char at `at`: a plain byte, or what a backslash leaves.
TOKENS_HOT Char Peek(const Window &w, const unsigned char *at, SpliceContext context = SpliceContext::Code) {
    if (at == w.end)
        return {w.final ? kEndOfText : kMore, at, at};
    if (*at != '\\')
        return {*at, at, at + 1};
    return PeekPastBackslash(w, at, context);
}

// Where the parts go: anything with Put(part), which takes a part, and
// Flush(), after which no part that it took may point at the bytes of the
// window it came from, and kTakesComments, which says whether comment
// parts are of any use to it. BatchSink hands them out a batch at a time;
// another, inlined where each part is made, may take them one by one.
template <class Sink> struct Run {
    static constexpr bool kTakesComments = Sink::kTakesComments;
    Lexer &lx;
    Sink &sink;
    Window w{};
};

// Whether comments go out as parts. A sink that takes none (the text of
// --tokens) has the lexer of old, compiled without them.
template <class R> TOKENS_HOT bool KeepsComments(const R &r) { return R::kTakesComments && r.lx.keepComments; }

// What lexing one token, or a run of what separates tokens, gives.
struct Step {
    const unsigned char *at; // where lexing goes on
    bool ranOut;             // it needs bytes past the window, and is to go on from `at` with them
};

// ---- Parts --------------------------------------------------------------

// A part of the kind, segment and flags given, its bytes to come.
TOKENS_HOT TokenPart NewPart(TokenKind kind, Segment segment, PartFlags flags) {
    TokenPart part;
    part.bytes = nullptr;
    part.length = 0;
    part.kind = kind;
    part.segment = segment;
    part.flags = flags;
    part.place = 0;
    return part;
}

// The first part of a token that begins at `at`: what precedes it, where
// it is. A token ends what a directive's first tokens make of the next one
// (TakePunctuator and TakeWord say otherwise for a directive's # and name).
template <class R> TOKENS_HOT TokenPart BeginToken(R &r, TokenKind kind, Segment segment, const unsigned char *at) {
    TokenPart part = NewPart(kind, segment, kBegins);
    part.place = r.lx.place;
    part.offset = OffsetAt(r.w, at);
    r.lx.place = 0;
    r.lx.directive = DirectiveStep::None;
    return part;
}

// PutSpan, where splices may lie among the bytes.
template <class R>
TOKENS_COLD void PutSplicedSpan(R &r, TokenPart part, const unsigned char *from, const unsigned char *to) {
    const PartFlags ends = part.flags & kEnds;
    part.flags &= static_cast<PartFlags>(~kEnds);
    for (const unsigned char *search = from;;) {
        const auto *backslash =
            static_cast<const unsigned char *>(std::memchr(search, '\\', static_cast<std::size_t>(to - search)));
        if (backslash == nullptr)
            break;
        const SpliceAt splice = SpliceOf(r.w, backslash, SpliceContext::Code);
        if (splice.verdict != SpliceAt::Splice) {
            search = backslash + 1;
            continue;
        }
        if (backslash != from) {
            part.bytes = from;
            part.length = static_cast<std::uint32_t>(backslash - from);
            r.sink.Put(part);
            part.flags &= static_cast<PartFlags>(~kBegins);
        }
        from = search = backslash + splice.length;
    }
    part.bytes = from;
    part.length = static_cast<std::uint32_t>(to - from);
    part.flags |= ends;
    r.sink.Put(part);
}

// Puts `part` with the bytes from `from` to `to`: one part, or more where
// splices lie among them (`spliced` says whether any may). kBegins goes on
// the first of them only, kEnds on the last.
template <class R>
TOKENS_HOT void PutSpan(R &r, TokenPart part, const unsigned char *from, const unsigned char *to, bool spliced) {
    if (spliced)
        return PutSplicedSpan(r, part, from, to);
    part.bytes = from;
    part.length = static_cast<std::uint32_t>(to - from);
    r.sink.Put(part);
}

// A part of the token in progress, whose bytes hold no splice.
template <class R> TOKENS_HOT void PutBytes(R &r, Segment segment, const unsigned char *from, const unsigned char *to,
                                            PartFlags flags = 0) {
    PutSpan(r, NewPart(r.lx.kind, segment, flags), from, to, false);
}

// The number of chars from `from` to `to`, splices taken out.
inline std::size_t CharsBetween(const Window &w, const unsigned char *from, const unsigned char *to) {
    std::size_t n = 0;
    for (const unsigned char *p = from; p < to; n++)
        p = Peek(w, p).next;
    return n;
}

// The chars from `from` to `to`, splices taken out, where they are no
// more than `room`; else an empty view.
inline std::string_view Spelled(const Window &w, const unsigned char *from, const unsigned char *to, bool spliced,
                                char (&room)[16]) {
    if (!spliced)
        return {reinterpret_cast<const char *>(from), static_cast<std::size_t>(to - from)};
    std::size_t n = 0;
    for (const unsigned char *p = from; p < to; n++) {
        if (n == sizeof room)
            return {};
        const Char ch = Peek(w, p);
        room[n] = static_cast<char>(ch.c);
        p = ch.next;
    }
    return {room, n};
}

// ---- Universal character names --------------------------------------------

struct Ucn {
    const unsigned char *end; // past it, or nullptr where there is none
    bool ranOut;
    bool spliced; // a splice lies inside it
};

// A \u and four hexadecimal digits, or a \U and eight, from the backslash
// at `at`; splices may lie among them. Which character it names does not
// matter: a compiler rejects those that may not be in an identifier.
inline Ucn UcnAt(const Window &w, const unsigned char *at) {
    const Char letter = Peek(w, at + 1);
    if (letter.c == kMore)
        return {nullptr, true, false};
    if (letter.c != 'u' && letter.c != 'U')
        return {nullptr, false, false};
    bool spliced = letter.at != at + 1;
    const unsigned char *p = letter.next;
    for (int digits = letter.c == 'u' ? 4 : 8; digits > 0; digits--) {
        const Char digit = Peek(w, p);
        if (digit.c == kMore)
            return {nullptr, true, false};
        if (!Is(digit.c, HexDigit))
            return {nullptr, false, false};
        spliced = spliced || digit.at != p;
        p = digit.next;
    }
    return {p, false, spliced};
}

// ---- Identifiers and suffixes -------------------------------------------

struct WordScan {
    const unsigned char *end; // past the word's last char
    Char next;                // the char after it; kMore where the window ran out first
    bool spliced;             // a splice lies inside the word
};

// ScanWordRest, where a backslash or the window's end stops the bytes.
TOKENS_COLD inline WordScan ScanWordRestSlowly(const Window &w, const unsigned char *q, std::uint16_t part) {
    bool spliced = false;
    for (;;) {
        while (q < w.end && (kByteClasses.of[*q] & part) != 0)
            q++;
        const Char ch = Peek(w, q);
        if (ch.c == kMore)
            return {q, ch, spliced};
        if (Is(ch.c, part)) {
            spliced = true;
            q = ch.next;
            continue;
        }
        if (ch.c == '\\') {
            const Ucn ucn = UcnAt(w, ch.at);
            if (ucn.ranOut)
                return {q, {kMore, ch.at, ch.at}, spliced};
            if (ucn.end != nullptr) {
                spliced = spliced || ch.at != q || ucn.spliced;
                q = ucn.end;
                continue;
            }
        }
        return {q, ch, spliced};
    }
}

// The rest of a word from `q`: the bytes of `part`, and universal
// character names.
TOKENS_HOT WordScan ScanWordRest(const Window &w, const unsigned char *q, std::uint16_t part) {
    q = SpanWord(q, w.end, part);
    if (q < w.end && *q != '\\')
        return {q, {*q, q, q + 1}, false};
    return ScanWordRestSlowly(w, q, part);
}

struct LiteralPrefix {
    std::string_view spelling;
    Prefix prefix;
    bool raw;
    int quote;
    bool cxxOnly;
};

constexpr LiteralPrefix kLiteralPrefixes[] = {
    {"L", Prefix::L, false, '"', false},   {"u", Prefix::u, false, '"', false},  {"U", Prefix::U, false, '"', false},
    {"u8", Prefix::u8, false, '"', false}, {"R", Prefix::None, true, '"', true}, {"LR", Prefix::L, true, '"', true},
    {"uR", Prefix::u, true, '"', true},    {"UR", Prefix::U, true, '"', true},   {"u8R", Prefix::u8, true, '"', true},
    {"L", Prefix::L, false, '\'', false},  {"u", Prefix::u, false, '\'', false}, {"U", Prefix::U, false, '\'', false},
    {"u8", Prefix::u8, false, '\'', true},
};

inline const LiteralPrefix *PrefixOf(std::string_view word, int quote, Dialect dialect) {
    for (const LiteralPrefix &prefix : kLiteralPrefixes)
        if (prefix.spelling == word && prefix.quote == quote && !(prefix.cxxOnly && dialect == Dialect::C))
            return &prefix;
    return nullptr;
}

inline DirectiveName DirectiveNamed(std::string_view word) {
    if (word == "define")
        return DirectiveName::Define;
    if (word == "include" || word == "include_next" || word == "import")
        return DirectiveName::Include;
    return DirectiveName::Other;
}

template <class R> Step StartLiteral(R &r, const unsigned char *start, const unsigned char *afterQuote, Prefix prefix,
                                     bool raw, int quote, bool spliced);

// A word whose first char spans [start, q) (a splice inside it where
// `firstSpliced`): an identifier, or a literal's prefix where a quote
// follows it.
template <class R>
TOKENS_HOT Step TakeWord(R &r, const unsigned char *start, const unsigned char *q, bool firstSpliced) {
    Lexer &lx = r.lx;
    const WordScan word = ScanWordRest(r.w, q, WordPart);
    const bool spliced = word.spliced || firstSpliced;
    const bool naming = lx.directive == DirectiveStep::AfterHash;
    if (word.next.c == kMore) {
        if ((spliced ? CharsBetween(r.w, start, word.end) : static_cast<std::size_t>(word.end - start)) <=
            kLongestHeldToken)
            return {start, true};
        // Too long to prefix a literal or name a directive: it goes out as
        // it comes.
        TokenPart part = BeginToken(r, TokenKind::Identifier, Segment::Spelling, start);
        if (naming)
            part.directive = DirectiveName::Other;
        PutSpan(r, part, start, word.end, spliced);
        lx.kind = TokenKind::Identifier;
        lx.mode = LexMode::Identifier;
        return {word.end, true};
    }
    char room[16];
    if (word.next.c == '"' || word.next.c == '\'') {
        if (const LiteralPrefix *prefix =
                PrefixOf(Spelled(r.w, start, word.end, spliced, room), word.next.c, lx.dialect))
            return StartLiteral(r, start, word.next.next, prefix->prefix, prefix->raw, word.next.c,
                                spliced || word.next.at != word.end);
    }
    TokenPart part = BeginToken(r, TokenKind::Identifier, Segment::Spelling, start);
    part.flags |= kEnds;
    if (naming) {
        part.directive = DirectiveNamed(Spelled(r.w, start, word.end, spliced, room));
        if (part.directive == DirectiveName::Include)
            lx.directive = DirectiveStep::HeaderNameNext;
    }
    PutSpan(r, part, start, word.end, spliced);
    return {word.end, false};
}

// A word that goes on from `p`: an identifier or suffix too long to hold.
template <class R> Step ContinueWord(R &r, const unsigned char *p, std::uint16_t part, Segment segment) {
    const WordScan word = ScanWordRest(r.w, p, part);
    if (word.next.c == kMore) {
        if (word.end != p) {
            PutSpan(r, NewPart(r.lx.kind, segment, 0), p, word.end, word.spliced);
        }
        return {word.end, true};
    }
    PutSpan(r, NewPart(r.lx.kind, segment, kEnds), p, word.end, word.spliced);
    r.lx.mode = LexMode::Between;
    return {word.end, false};
}

// ---- Numbers ------------------------------------------------------------

// Whether a sign after `last` goes on with a pp-number: after e or E, and
// after p or P, which in C++ only a hexadecimal one takes, as clang reads
// it.
inline bool TakesSign(unsigned char last, bool hexadecimal, Dialect dialect) {
    if (last == 'e' || last == 'E')
        return true;
    return (last == 'p' || last == 'P') && (hexadecimal || dialect == Dialect::C);
}

// Whether a pp-number that starts at `start` is hexadecimal: 0x or 0X.
inline bool IsHexadecimal(const Window &w, const unsigned char *start) {
    if (*start != '0')
        return false;
    const int x = Peek(w, start + 1).c;
    return x == 'x' || x == 'X';
}

struct NumberScan {
    const unsigned char *end;
    bool ranOut;
    bool spliced;
    unsigned char last; // its last byte, where a sign may follow it
};

// The rest of a pp-number from `q`: its bytes, a sign after e, E, p or P,
// C++'s digit separators, universal character names. After a sign, a
// separator or a character name, no sign may follow at once.
TOKENS_HOT NumberScan ScanNumberRest(const Window &w, const unsigned char *q, unsigned char last, bool hexadecimal,
                                     Dialect dialect) {
    bool spliced = false;
    for (;;) {
        const unsigned char *const run = q;
        q = SpanWord(q, w.end, NumberPart);
        if (q != run)
            last = q[-1] < 0x80 ? q[-1] : 0;
        const Char ch = Peek(w, q);
        if (ch.c == kMore)
            return {q, true, spliced, last};
        const bool afterSplice = ch.at != q;
        if (Is(ch.c, NumberPart)) {
            spliced = true;
            last = ch.c < 0x80 ? static_cast<unsigned char>(ch.c) : 0;
            q = ch.next;
            continue;
        }
        if ((ch.c == '+' || ch.c == '-') && TakesSign(last, hexadecimal, dialect)) {
            spliced = spliced || afterSplice;
            last = 0;
            q = ch.next;
            continue;
        }
        if (ch.c == '\'' && dialect == Dialect::Cxx) {
            // Where no digit follows, the quote begins a character literal,
            // whose backslash may be this one: it is read as the literal
            // reads it, so that a piece's end never changes its reading.
            const Char digit = Peek(w, ch.next, SpliceContext::Literal);
            if (digit.c == kMore)
                return {q, true, spliced, last};
            if (Is(digit.c, AsciiWordPart)) {
                spliced = spliced || afterSplice || digit.at != ch.next;
                last = 0;
                q = digit.next;
                continue;
            }
        }
        if (ch.c == '\\') {
            const Ucn ucn = UcnAt(w, ch.at);
            if (ucn.ranOut)
                return {q, true, spliced, last};
            if (ucn.end != nullptr) {
                spliced = spliced || afterSplice || ucn.spliced;
                last = 0;
                q = ucn.end;
                continue;
            }
        }
        return {q, false, spliced, last};
    }
}

// A pp-number whose first chars span [start, q).
template <class R> TOKENS_HOT Step TakeNumber(R &r, const unsigned char *start, const unsigned char *q, bool spliced) {
    const bool hexadecimal = IsHexadecimal(r.w, start);
    const NumberScan number = ScanNumberRest(r.w, q, 0, hexadecimal, r.lx.dialect);
    spliced = spliced || number.spliced;
    if (number.ranOut && (spliced ? CharsBetween(r.w, start, number.end)
                                  : static_cast<std::size_t>(number.end - start)) <= kLongestHeldToken)
        return {start, true};
    TokenPart part = BeginToken(r, TokenKind::Number, Segment::Spelling, start);
    if (number.ranOut) {
        PutSpan(r, part, start, number.end, spliced);
        r.lx.kind = TokenKind::Number;
        r.lx.numberLast = number.last;
        r.lx.numberHexadecimal = hexadecimal;
        r.lx.mode = LexMode::Number;
        return {number.end, true};
    }
    part.flags |= kEnds;
    PutSpan(r, part, start, number.end, spliced);
    return {number.end, false};
}

template <class R> Step ContinueNumber(R &r, const unsigned char *p) {
    const NumberScan number = ScanNumberRest(r.w, p, r.lx.numberLast, r.lx.numberHexadecimal, r.lx.dialect);
    if (number.ranOut) {
        if (number.end != p) {
            PutSpan(r, NewPart(TokenKind::Number, Segment::Spelling, 0), p, number.end, number.spliced);
        }
        r.lx.numberLast = number.last;
        return {number.end, true};
    }
    PutSpan(r, NewPart(TokenKind::Number, Segment::Spelling, kEnds), p, number.end, number.spliced);
    r.lx.mode = LexMode::Between;
    return {number.end, false};
}

// ---- Literals -----------------------------------------------------------

// A literal's opening, from `start` to past its quote: its prefix, if any.
template <class R> Step StartLiteral(R &r, const unsigned char *start, const unsigned char *afterQuote, Prefix prefix,
                                     bool raw, int quote, bool spliced) {
    Lexer &lx = r.lx;
    lx.kind = raw ? TokenKind::RawString : quote == '"' ? TokenKind::StringLiteral : TokenKind::CharLiteral;
    TokenPart part =
        BeginToken(r, lx.kind, lx.kind == TokenKind::StringLiteral ? Segment::Opening : Segment::Spelling, start);
    part.prefix = prefix;
    PutSpan(r, part, start, afterQuote, spliced);
    lx.escape = BodyEscape::None;
    lx.bodyEmpty = true;
    lx.mode = raw ? LexMode::RawDelimiter : quote == '"' ? LexMode::StringBody : LexMode::CharBody;
    lx.delimiterLength = 0;
    return {afterQuote, false};
}

// Ends the token in progress with an empty part, where only the byte after
// its last said that it had ended.
template <class R> void EndToken(R &r, Segment segment) {
    PutBytes(r, segment, r.w.begin, r.w.begin, kEnds);
    r.lx.mode = LexMode::Between;
}

// After a literal's closing quote: C++ takes a suffix.
template <class R> Step EndLiteral(R &r, const unsigned char *p) {
    if (r.lx.dialect == Dialect::Cxx) {
        r.lx.mode = LexMode::SuffixCheck;
    } else {
        EndToken(r, r.lx.kind == TokenKind::StringLiteral ? Segment::Suffix : Segment::Spelling);
    }
    return {p, false};
}

// The escape that a char in a literal's body leaves, after the escape
// before it.
inline BodyEscape EscapeAfter(BodyEscape before, int c) {
    switch (before) {
    case BodyEscape::Backslash:
        return c == 'x' ? BodyEscape::Hex : Is(c, OctalDigit) ? BodyEscape::Octal1 : BodyEscape::None;
    case BodyEscape::Hex: return Is(c, HexDigit) ? BodyEscape::Hex : BodyEscape::None;
    case BodyEscape::Octal1: return Is(c, OctalDigit) ? BodyEscape::Octal2 : BodyEscape::None;
    case BodyEscape::Octal2:
    case BodyEscape::None: break;
    }
    return BodyEscape::None;
}

// What an escape at the end of a body leaves open for a digit after it.
inline OpenEscape OpenAtEnd(BodyEscape escape) {
    if (escape == BodyEscape::Hex)
        return OpenEscape::Hex;
    if (escape == BodyEscape::Octal1 || escape == BodyEscape::Octal2)
        return OpenEscape::Octal;
    return OpenEscape::None;
}

// A string or character literal's body, from `p`: its bytes as they are,
// an escape's backslash and the char after it included, to its closing
// quote, or to its line end, which it does not reach.
template <class R> Step ContinueBody(R &r, const unsigned char *p) {
    Lexer &lx = r.lx;
    const bool string = lx.mode == LexMode::StringBody;
    const int quote = string ? '"' : '\'';
    const std::uint16_t stops = string ? StringStop : CharStop;
    const Segment segment = string ? Segment::Body : Segment::Spelling;
    const unsigned char *from = p;
    for (;;) {
        if (lx.escape == BodyEscape::None) {
            const unsigned char *const run = p;
            p = SpanToStop(p, r.w.end, stops);
            lx.bodyEmpty = lx.bodyEmpty && p == run;
        }
        const Char ch = Peek(r.w, p, SpliceContext::Literal);
        if (ch.at != p || ch.c == kMore) {
            if (p != from)
                PutBytes(r, segment, from, p);
            from = ch.at;
        }
        if (ch.c == kMore)
            return {ch.at, true};
        if (ch.c == kEndOfText || Is(ch.c, LineEnd)) {
            // Unterminated: the line end is the next token's.
            PutBytes(r, segment, from, ch.at, kEnds);
            lx.mode = LexMode::Between;
            return {ch.at, false};
        }
        if (lx.escape != BodyEscape::Backslash && ch.c == quote) {
            const bool empty = lx.bodyEmpty;
            if (string) {
                if (ch.at != from)
                    PutBytes(r, segment, from, ch.at);
                TokenPart closing = NewPart(lx.kind, Segment::Closing, 0);
                closing.escape = OpenAtEnd(lx.escape);
                PutSpan(r, closing, ch.at, ch.next, false);
            } else {
                PutBytes(r, segment, from, ch.next, empty || lx.dialect == Dialect::C ? kEnds : 0);
                if (empty || lx.dialect == Dialect::C) {
                    lx.mode = LexMode::Between;
                    return {ch.next, false};
                }
            }
            lx.escape = BodyEscape::None;
            return EndLiteral(r, ch.next);
        }
        lx.bodyEmpty = false;
        lx.escape =
            ch.c == '\\' && lx.escape != BodyEscape::Backslash ? BodyEscape::Backslash : EscapeAfter(lx.escape, ch.c);
        p = ch.next;
    }
}

// The standard library's suffixes, which a string literal takes as its
// own; any other word after it is a token of its own.
constexpr std::string_view kStandardSuffixes[] = {"h", "min", "s", "ms", "us", "ns", "il", "i", "if", "d", "y", "sv"};
constexpr std::size_t kLongestStandardSuffix = 3;

struct SuffixStart {
    bool ranOut;
    bool suffix;
    const unsigned char *firstEnd; // past the suffix's first char
    bool spliced;                  // a splice lies inside that char
};

// Whether a suffix starts with the char `first`, as clang reads one: a _
// or a character beyond ASCII, named or not, starts one; after a string
// literal, so does a standard suffix, which the letters after it must
// spell whole.
inline SuffixStart StartsSuffix(const Window &w, Char first, bool stringRules) {
    if (first.c == '_' || first.c >= 0x80)
        return {false, true, first.next, false};
    if (first.c == '\\') {
        const Ucn ucn = UcnAt(w, first.at);
        return {ucn.ranOut, ucn.end != nullptr, ucn.end, ucn.spliced};
    }
    if (!stringRules || !Is(first.c, AsciiWordPart) || Is(first.c, Digit))
        return {false, false, nullptr, false};
    char word[kLongestStandardSuffix] = {static_cast<char>(first.c)};
    std::size_t n = 1;
    for (const unsigned char *p = first.next;;) {
        const Char ch = Peek(w, p);
        if (ch.c == kMore)
            return {true, false, nullptr, false};
        if (!Is(ch.c, AsciiWordPart))
            break;
        if (n == kLongestStandardSuffix)
            return {false, false, nullptr, false};
        word[n++] = static_cast<char>(ch.c);
        p = ch.next;
    }
    const std::string_view spelled(word, n);
    for (std::string_view standard : kStandardSuffixes)
        if (spelled == standard)
            return {false, true, first.next, false};
    return {false, false, nullptr, false};
}

// After a C++ literal's closing quote, at `p`: its suffix, or its end.
template <class R> Step CheckSuffix(R &r, const unsigned char *p) {
    Lexer &lx = r.lx;
    const Segment segment = lx.kind == TokenKind::StringLiteral ? Segment::Suffix : Segment::Spelling;
    const Char first = Peek(r.w, p);
    if (first.c == kMore)
        return {p, true};
    const SuffixStart start = StartsSuffix(r.w, first, lx.kind != TokenKind::CharLiteral);
    if (start.ranOut)
        return {p, true};
    if (!start.suffix) {
        EndToken(r, segment);
        return {p, false};
    }
    const WordScan word = ScanWordRest(r.w, start.firstEnd, SuffixPart);
    if (word.next.c == kMore && CharsBetween(r.w, p, word.end) <= kLongestHeldToken)
        return {p, true};
    const bool spliced = word.spliced || start.spliced;
    PutSpan(r, NewPart(lx.kind, segment, word.next.c == kMore ? 0 : kEnds), first.at, word.end, spliced);
    lx.mode = word.next.c == kMore ? LexMode::Suffix : LexMode::Between;
    return {word.end, word.next.c == kMore};
}

// A raw string's delimiter, from `p` past R": up to 16 bytes, then (. With
// no such delimiter, the token runs to the next ", as clang reads it.
template <class R> Step TakeRawDelimiter(R &r, const unsigned char *p) {
    Lexer &lx = r.lx;
    const unsigned char *q = p;
    while (q < r.w.end && q - p < static_cast<std::ptrdiff_t>(kLongestDelimiter) && Is(*q, Delimiter))
        q++;
    if (q == r.w.end && !r.w.final)
        return {p, true};
    if (q < r.w.end && *q == '(') {
        lx.delimiterLength = static_cast<std::uint8_t>(q - p);
        std::memcpy(lx.delimiter, p, lx.delimiterLength);
        lx.rawClosing = false;
        lx.mode = LexMode::RawBody;
        PutBytes(r, Segment::Spelling, p, q + 1);
        return {q + 1, false};
    }
    lx.mode = LexMode::RawSalvage;
    return {p, false};
}

// The rest of a raw string whose delimiter is none: to the next ".
template <class R> Step ContinueRawSalvage(R &r, const unsigned char *p) {
    const auto *quote = static_cast<const unsigned char *>(std::memchr(p, '"', static_cast<std::size_t>(r.w.end - p)));
    if (quote == nullptr) {
        PutBytes(r, Segment::Spelling, p, r.w.end, r.w.final ? kEnds : 0);
        if (r.w.final)
            r.lx.mode = LexMode::Between;
        return {r.w.end, false};
    }
    PutBytes(r, Segment::Spelling, p, quote + 1, kEnds);
    r.lx.mode = LexMode::Between;
    return {quote + 1, false};
}

// A raw string's body, bytes as they are, to ) and its delimiter and ".
template <class R> Step ContinueRawBody(R &r, const unsigned char *p) {
    Lexer &lx = r.lx;
    const unsigned char *const from = p;
    while (p < r.w.end) {
        if (!lx.rawClosing) {
            const auto *paren =
                static_cast<const unsigned char *>(std::memchr(p, ')', static_cast<std::size_t>(r.w.end - p)));
            if (paren == nullptr) {
                p = r.w.end;
                break;
            }
            p = paren + 1;
            lx.rawClosing = true;
            lx.rawMatched = 0;
            continue;
        }
        const unsigned char c = *p++;
        if (lx.rawMatched < lx.delimiterLength && c == lx.delimiter[lx.rawMatched]) {
            lx.rawMatched++;
        } else if (lx.rawMatched == lx.delimiterLength && c == '"') {
            PutBytes(r, Segment::Spelling, from, p);
            return EndLiteral(r, p);
        } else {
            lx.rawClosing = c == ')';
            lx.rawMatched = 0;
        }
    }
    PutBytes(r, Segment::Spelling, from, p, r.w.final ? kEnds : 0);
    if (r.w.final)
        lx.mode = LexMode::Between;
    return {p, false};
}

// A header name's bytes, from `p` past its <, to > or its line end.
template <class R> Step ContinueHeaderName(R &r, const unsigned char *p) {
    const unsigned char *from = p;
    for (;;) {
        while (p < r.w.end && *p != '>' && *p != '\\' && !Is(*p, LineEnd))
            p++;
        const Char ch = Peek(r.w, p, SpliceContext::Literal);
        if (ch.at != p || ch.c == kMore) {
            if (p != from)
                PutBytes(r, Segment::Spelling, from, p);
            from = ch.at;
        }
        if (ch.c == kMore)
            return {ch.at, true};
        if (ch.c == '>' || ch.c == kEndOfText || Is(ch.c, LineEnd)) {
            const unsigned char *end = ch.c == '>' ? ch.next : ch.at;
            PutBytes(r, Segment::Spelling, from, end, kEnds);
            r.lx.mode = LexMode::Between;
            return {end, false};
        }
        p = ch.next;
    }
}

// ---- Comments -----------------------------------------------------------

// Where a comment part that starts at `from` must end, before `to`: at a
// splice, which belongs to no part, or where the bytes carried and held
// from the last piece stop following one another in the text (a splice
// was taken out of them, or the piece's own bytes begin), so that each
// part's bytes are the text's from its offset on.
struct CommentCut {
    const unsigned char *end;  // of the part's bytes
    const unsigned char *next; // where the next part's bytes begin
};

inline CommentCut CutCommentAt(const Window &w, const unsigned char *from, const unsigned char *to) {
    if (from < w.mapped) {
        const unsigned char *const last = std::min(to, w.mapped);
        const unsigned char *q = from + 1;
        while (q < last && OffsetAt(w, q) == OffsetAt(w, q - 1) + 1)
            q++;
        return {q, q};
    }
    for (const unsigned char *search = from;;) {
        const auto *backslash =
            static_cast<const unsigned char *>(std::memchr(search, '\\', static_cast<std::size_t>(to - search)));
        if (backslash == nullptr)
            return {to, to};
        const SpliceAt splice = SpliceOf(w, backslash, SpliceContext::Code);
        if (splice.verdict == SpliceAt::Splice)
            return {backslash, backslash + splice.length};
        search = backslash + 1;
    }
}

// Puts a comment's bytes from `from` to `to` as parts of `segment`, each
// with its own offset; kBegins goes on the first, kEnds on the last, which
// is then put even if empty.
template <class R> TOKENS_COLD void PutCommentBytes(R &r, Segment segment, const unsigned char *from,
                                                    const unsigned char *to, PartFlags flags) {
    TokenPart part = NewPart(TokenKind::Comment, segment, flags & kBegins);
    for (;;) {
        const CommentCut cut = from < to ? CutCommentAt(r.w, from, to) : CommentCut{to, to};
        const bool last = cut.next == to;
        if (cut.end != from || (last && (flags & kEnds) != 0)) {
            part.bytes = from;
            part.length = static_cast<std::uint32_t>(cut.end - from);
            part.offset = OffsetAt(r.w, from);
            if (last)
                part.flags |= flags & kEnds;
            r.sink.Put(part);
            part.flags &= static_cast<PartFlags>(~kBegins);
        }
        if (last)
            return;
        from = cut.next;
    }
}

// A line comment's bytes, from `p` to its line end, which is the next
// token's business; a splice takes the next line in.
template <class R> Step ContinueLineComment(R &r, const unsigned char *p) {
    const unsigned char *const from = p;
    for (;;) {
        p = SpanToStop(p, r.w.end, LineCommentStop);
        const Char ch = Peek(r.w, p);
        if (ch.at != p) {
            p = ch.at;
            continue;
        }
        if (ch.c == kMore) {
            if (KeepsComments(r) && p != from)
                PutCommentBytes(r, Segment::Body, from, p, 0);
            return {p, true};
        }
        if (ch.c == kEndOfText || Is(ch.c, LineEnd)) {
            if (KeepsComments(r))
                PutCommentBytes(r, Segment::Body, from, p, kEnds);
            r.lx.mode = LexMode::Between;
            return {p, false};
        }
        p = ch.next;
    }
}

// Where the bytes of a block comment from `from` to the window's end stop
// being decided: at a backslash that only blanks and line ends follow,
// whose splice, if it is one, the next piece may end, and which is then
// taken again with it; else the window's end.
inline const unsigned char *UndecidedTail(const Window &w, const unsigned char *from) {
    const unsigned char *q = w.end;
    while (q > from && Is(q[-1], SpliceBlank | LineEnd))
        q--;
    if (q > from && q[-1] == '\\' && SpliceOf(w, q - 1, SpliceContext::Code).verdict == SpliceAt::Undecided)
        return q - 1;
    return w.end;
}

// The rest of the window in a block comment with no */ in it. Only where
// its bytes go out must a splice at the window's end be decided first.
template <class R> TOKENS_COLD Step PutBlockCommentRest(R &r, const unsigned char *from) {
    const unsigned char *const end = r.w.final ? r.w.end : UndecidedTail(r.w, from);
    if (end != from || r.w.final)
        PutCommentBytes(r, Segment::Body, from, end, r.w.final ? kEnds : 0);
    if (r.w.final)
        r.lx.mode = LexMode::Between;
    return {end, !r.w.final};
}

// A block comment's bytes, from `p` past its /*, to a * that a / follows.
template <class R> Step ContinueBlockComment(R &r, const unsigned char *p) {
    const unsigned char *const from = p;
    for (;;) {
        const auto *star =
            static_cast<const unsigned char *>(std::memchr(p, '*', static_cast<std::size_t>(r.w.end - p)));
        if (star == nullptr) {
            if (KeepsComments(r))
                return PutBlockCommentRest(r, from);
            if (r.w.final)
                r.lx.mode = LexMode::Between;
            return {r.w.end, !r.w.final};
        }
        const Char after = Peek(r.w, star + 1);
        if (after.c == kMore) {
            if (KeepsComments(r) && star != from)
                PutCommentBytes(r, Segment::Body, from, star, 0);
            return {star, true};
        }
        if (after.c == '/') {
            if (KeepsComments(r)) {
                PutCommentBytes(r, Segment::Body, from, star, 0);
                PutCommentBytes(r, Segment::Closing, star, after.next, kEnds);
            }
            r.lx.mode = LexMode::Between;
            return {after.next, false};
        }
        p = star + 1;
    }
}

// ---- Punctuators --------------------------------------------------------

constexpr int kHash = PunctuatorIndex("#");
constexpr int kDigraphHash = PunctuatorIndex("%:");
constexpr int kLess = PunctuatorIndex("<");
constexpr int kLessColon = PunctuatorIndex("<:");

constexpr bool EveryFirstByteIsAPunctuator() {
    for (const PunctuatorSpelling &p : kPunctuators)
        if (PunctuatorIndex(p.spelling.substr(0, 1)) < 0)
            return false;
    return true;
}
static_assert(EveryFirstByteIsAPunctuator(),
              "a punctuator's first byte is one: the longest match has one to fall back on");

// The longest punctuator from `start`, whose byte begins one.
template <class R> TOKENS_HOT Step TakePunctuator(R &r, const unsigned char *start) {
    Lexer &lx = r.lx;
    const PunctuatorTrie &trie = PunctuatorsOf(lx.dialect);
    int node = trie.next[0][*start];
    int longest = trie.index[node];
    const unsigned char *longestEnd = start + 1;
    bool spliced = false, longestSpliced = false;
    for (const unsigned char *at = start + 1; trie.hasNext[node];) {
        const Char ch = Peek(r.w, at);
        if (ch.c == kMore)
            return {start, true};
        const int next = ch.c >= 0 ? trie.next[node][ch.c] : 0;
        if (next == 0)
            break;
        spliced = spliced || ch.at != at;
        node = next;
        at = ch.next;
        if (trie.index[node] >= 0) {
            longest = trie.index[node];
            longestEnd = at;
            longestSpliced = spliced;
        }
    }
    // In C++, <:: is < and :: unless a : or > follows.
    if (longest == kLessColon && lx.dialect == Dialect::Cxx) {
        const Char colon = Peek(r.w, longestEnd);
        if (colon.c == kMore)
            return {start, true};
        if (colon.c == ':') {
            const Char after = Peek(r.w, colon.next);
            if (after.c == kMore)
                return {start, true};
            if (after.c != ':' && after.c != '>') {
                longest = kLess;
                longestEnd = start + 1;
                longestSpliced = false;
            }
        }
    }
    const bool startsDirective = (longest == kHash || longest == kDigraphHash) && (lx.place & kLineStart) != 0;
    TokenPart part = BeginToken(r, TokenKind::Punctuator, Segment::Spelling, start);
    part.flags |= kEnds;
    part.punctuator = static_cast<std::int8_t>(longest);
    if (startsDirective) {
        part.place |= kDirectiveStart;
        lx.directive = DirectiveStep::AfterHash;
    }
    PutSpan(r, part, start, longestEnd, longestSpliced);
    return {longestEnd, false};
}

// ---- Between tokens -----------------------------------------------------

constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// What a token's first byte may begin.
enum class Start : std::uint8_t {
    Space,
    Word,
    Digit,
    Dot,
    DoubleQuote,
    SingleQuote,
    Slash,
    Backslash,
    Less,
    Punctuator,
    Stray
};

struct StartTable {
    Start of[256] = {};
};

constexpr StartTable BuildStartTable() {
    StartTable table;
    for (int c = 0; c < 256; c++) {
        Start start = Start::Stray;
        if (Is(c, Space | LineEnd))
            start = Start::Space;
        else if (Is(c, WordStart))
            start = Start::Word;
        else if (Is(c, Digit))
            start = Start::Digit;
        else if (c == '.')
            start = Start::Dot;
        else if (c == '"')
            start = Start::DoubleQuote;
        else if (c == '\'')
            start = Start::SingleQuote;
        else if (c == '/')
            start = Start::Slash;
        else if (c == '\\')
            start = Start::Backslash;
        else if (c == '<')
            start = Start::Less;
        else if (kCxxPunctuators.next[0][c] != 0)
            start = Start::Punctuator;
        table.of[c] = start;
    }
    return table;
}

constexpr StartTable kStarts = BuildStartTable();
constexpr Start StartOf(unsigned char c) { return kStarts.of[c]; }
static_assert(StartOf('$') == Start::Word && StartOf(0x80) == Start::Word && StartOf('@') == Start::Stray &&
                  StartOf('\0') == Start::Space && StartOf(':') == Start::Punctuator,
              "what bytes begin");

template <class R> TOKENS_HOT Step TakeSpace(R &r, const unsigned char *p) {
    bool lineEnd = false;
    p = SpanSpace(p, r.w.end, lineEnd);
    r.lx.place |= kBlankBefore;
    if (lineEnd) {
        r.lx.place |= kLineStart;
        r.lx.directive = DirectiveStep::None;
    }
    return {p, false};
}

template <class R> Step TakeStray(R &r, const unsigned char *p) {
    TokenPart part = BeginToken(r, TokenKind::Other, Segment::Spelling, p);
    part.flags |= kEnds;
    PutSpan(r, part, p, p + 1, false);
    return {p + 1, false};
}

template <class R> TOKENS_HOT Step LexBetween(R &r, const unsigned char *p) {
    Lexer &lx = r.lx;
    if (!lx.lookedForMark) {
        const std::size_t have = std::min<std::size_t>(sizeof kByteOrderMark, static_cast<std::size_t>(r.w.end - p));
        if (std::memcmp(p, kByteOrderMark, have) == 0) {
            if (have < sizeof kByteOrderMark && !r.w.final)
                return {p, true};
            if (have == sizeof kByteOrderMark) {
                lx.lookedForMark = true;
                return {p + have, false};
            }
        }
        lx.lookedForMark = true;
    }
    // The most frequent first: their branches are foreseen more often than
    // a jump through a table is.
    const Start start = StartOf(*p);
    if (start == Start::Space)
        return TakeSpace(r, p);
    if (start == Start::Word)
        return TakeWord(r, p, p + 1, false);
    if (start == Start::Punctuator)
        return TakePunctuator(r, p);
    switch (start) {
    case Start::Space: return TakeSpace(r, p);
    case Start::Word: return TakeWord(r, p, p + 1, false);
    case Start::Digit: return TakeNumber(r, p, p + 1, false);
    case Start::Dot: {
        const Char digit = Peek(r.w, p + 1);
        if (digit.c == kMore)
            return {p, true};
        if (Is(digit.c, Digit))
            return TakeNumber(r, p, digit.next, digit.at != p + 1);
        return TakePunctuator(r, p);
    }
    case Start::DoubleQuote: return StartLiteral(r, p, p + 1, Prefix::None, false, '"', false);
    case Start::SingleQuote: return StartLiteral(r, p, p + 1, Prefix::None, false, '\'', false);
    case Start::Slash: {
        const Char next = Peek(r.w, p + 1);
        if (next.c == kMore)
            return {p, true};
        if (next.c == '/' || next.c == '*') {
            lx.place |= kBlankBefore;
            lx.mode = next.c == '/' ? LexMode::LineComment : LexMode::BlockComment;
            if (KeepsComments(r))
                PutCommentBytes(r, Segment::Opening, p, next.next, kBegins);
            return {next.next, false};
        }
        return TakePunctuator(r, p);
    }
    case Start::Backslash: {
        const Char ch = Peek(r.w, p);
        if (ch.at != p)
            return {ch.at, false}; // splices, which separate nothing
        if (ch.c == kMore)
            return {p, true};
        const Ucn ucn = UcnAt(r.w, p);
        if (ucn.ranOut)
            return {p, true};
        if (ucn.end != nullptr)
            return TakeWord(r, p, ucn.end, ucn.spliced);
        return TakeStray(r, p);
    }
    case Start::Less:
        if (lx.directive == DirectiveStep::HeaderNameNext) {
            lx.kind = TokenKind::HeaderName;
            PutSpan(r, BeginToken(r, TokenKind::HeaderName, Segment::Spelling, p), p, p + 1, false);
            lx.mode = LexMode::HeaderName;
            return {p + 1, false};
        }
        return TakePunctuator(r, p);
    case Start::Punctuator: return TakePunctuator(r, p);
    case Start::Stray: return TakeStray(r, p);
    }
    return TakeStray(r, p);
}

template <class R> Step ContinueToken(R &r, const unsigned char *p) {
    switch (r.lx.mode) {
    case LexMode::Between: break;
    case LexMode::Identifier: return ContinueWord(r, p, WordPart, Segment::Spelling);
    case LexMode::Suffix:
        return ContinueWord(r, p, SuffixPart,
                            r.lx.kind == TokenKind::StringLiteral ? Segment::Suffix : Segment::Spelling);
    case LexMode::Number: return ContinueNumber(r, p);
    case LexMode::StringBody:
    case LexMode::CharBody: return ContinueBody(r, p);
    case LexMode::SuffixCheck: return CheckSuffix(r, p);
    case LexMode::RawDelimiter: return TakeRawDelimiter(r, p);
    case LexMode::RawBody: return ContinueRawBody(r, p);
    case LexMode::RawSalvage: return ContinueRawSalvage(r, p);
    case LexMode::HeaderName: return ContinueHeaderName(r, p);
    case LexMode::LineComment: return ContinueLineComment(r, p);
    case LexMode::BlockComment: return ContinueBlockComment(r, p);
    }
    return LexBetween(r, p);
}

// ---- Windows, and what pieces leave over ----------------------------------

enum class Outcome : std::uint8_t {
    Done,    // the window is taken
    Stopped, // at a place to go on from, at its stop or past
    RanOut,  // it needs bytes past the window, from a place to go on from
};

struct Lexed {
    Outcome outcome;
    const unsigned char *at;
};

template <class R> Lexed LexWindow(R &r, const unsigned char *p) {
    const unsigned char *const end = r.w.end;
    for (;;) {
        // Token after token, the common way.
        while (p < r.w.stop && r.lx.mode == LexMode::Between) {
            const Step step = LexBetween(r, p);
            if (step.ranOut)
                return {Outcome::RanOut, step.at};
            p = step.at;
        }
        if (p == end && (!r.w.final || r.lx.mode == LexMode::Between))
            return {Outcome::Done, p};
        if (p >= r.w.stop && p != end)
            return {Outcome::Stopped, p};
        const Step step = ContinueToken(r, p);
        if (step.ranOut)
            return {Outcome::RanOut, step.at};
        p = step.at;
    }
}

inline SpliceContext ContextOf(LexMode mode) {
    return mode == LexMode::StringBody || mode == LexMode::CharBody || mode == LexMode::HeaderName
               ? SpliceContext::Literal
               : SpliceContext::Code;
}

// Carries the chars of the window from `from` (splices taken out, but in a
// raw string's delimiter) to the next piece; returns where it stopped: the
// window's end, or a backslash whose splice the end left undecided.
inline const unsigned char *Carry(Lexer &lx, const Window &w, const unsigned char *from) {
    const bool raw = lx.mode == LexMode::RawDelimiter;
    std::uint8_t n = 0;
    unsigned char bytes[kMostCarried];
    std::uint64_t offsets[kMostCarried];
    const unsigned char *p = from;
    while (p < w.end) {
        const Char ch = raw ? Char{*p, p, p + 1} : Peek(w, p, ContextOf(lx.mode));
        if (ch.c == kMore) {
            p = ch.at;
            break;
        }
        assert(n < kMostCarried);
        bytes[n] = static_cast<unsigned char>(ch.c);
        offsets[n] = OffsetAt(w, ch.at);
        n++;
        p = ch.next;
    }
    std::memcpy(lx.carried, bytes, n);
    std::memcpy(lx.carriedOffsets, offsets, n * sizeof offsets[0]);
    lx.carriedLength = n;
    return p;
}

// Starts holding the backslash at `at`. After a carried quote (C++'s 1',
// which may end the number), it is read as a literal reads it, as the
// number does.
inline void StartHolding(Lexer &lx, std::uint64_t offset) {
    lx.holding = true;
    lx.hold = SpliceScan{};
    const bool afterQuote = lx.carriedLength != 0 && lx.carried[lx.carriedLength - 1] == '\'';
    lx.holdContext = afterQuote ? SpliceContext::Literal : ContextOf(lx.mode);
    lx.heldLength = 0;
    lx.holdOffset = offset;
}

enum class Held : std::uint8_t { Undecided, Splice, Backslash };

struct HoldStep {
    Held verdict;
    const unsigned char *at; // the first byte that is not the splice's
};

// Feeds the held backslash the bytes from `p` on; at the end of the text
// where `end` is null.
inline HoldStep FeedHold(Lexer &lx, const unsigned char *p, const unsigned char *end) {
    for (;; p++) {
        const int c = end == nullptr ? kEndOfText : p == end ? kMore : *p;
        if (c == kMore)
            return {Held::Undecided, p};
        const SpliceStep step = StepSplice(lx.hold, c, lx.holdContext);
        if (step == SpliceStep::More) {
            if (lx.hold.lineEnd == 0 && lx.heldLength < kMostLiteralBlanks)
                lx.held[lx.heldLength++] = static_cast<unsigned char>(c);
            continue;
        }
        lx.holding = false;
        if (step == SpliceStep::NoSplice)
            return {Held::Backslash, p};
        return {Held::Splice, step == SpliceStep::EndsWith ? p + 1 : p};
    }
}

// Room past what a stitch carries for the bytes of the piece.
constexpr std::size_t kStitchedBytes = 64;

// Lexes what was carried and held, stitched to the start of the piece at
// `p` (which the text ends with, where `end` is null); returns where in
// the piece to go on, or null where the piece is taken.
template <class R> const unsigned char *LexStitched(R &r, const unsigned char *p, const unsigned char *end,
                                                    bool heldBackslash, std::uint64_t pieceOffset,
                                                    const unsigned char *pieceStart) {
    Lexer &lx = r.lx;
    for (;;) {
        unsigned char stitch[kMostCarried + 1 + kMostLiteralBlanks + kStitchedBytes];
        std::uint64_t offsets[kMostCarried];
        std::size_t n = lx.carriedLength;
        std::memcpy(stitch, lx.carried, n);
        std::memcpy(offsets, lx.carriedOffsets, n * sizeof offsets[0]);
        if (heldBackslash) {
            // The backslash is one, and its blanks are the literal's bytes,
            // or blanks that separate tokens, of which the first stand for
            // all. Which, the carried bytes may decide: after 1' in C++,
            // the quote begins a character literal that holds them.
            stitch[n++] = '\\';
            std::memcpy(stitch + n, lx.held, lx.heldLength);
            n += lx.heldLength;
        }
        const std::size_t prefix = n;
        const std::size_t more =
            end == nullptr ? 0 : std::min<std::size_t>(kStitchedBytes, static_cast<std::size_t>(end - p));
        if (more != 0)
            std::memcpy(stitch + n, p, more);
        n += more;
        const bool final = end == nullptr;
        r.w = Window{stitch,
                     stitch + n,
                     final ? stitch + n : stitch + prefix,
                     final,
                     stitch + prefix,
                     pieceOffset + static_cast<std::uint64_t>(p - pieceStart),
                     stitch + lx.carriedLength,
                     offsets,
                     lx.holdOffset};
        lx.carriedLength = 0;
        heldBackslash = false;
        const Lexed lexed = LexWindow(r, stitch);
        // The parts that point into the stitch go out before it is gone.
        r.sink.Flush();
        const auto inPiece = [&](const unsigned char *at) { return p + (at - (stitch + prefix)); };
        if (lexed.outcome == Outcome::Stopped)
            return inPiece(lexed.at);
        if (lexed.outcome == Outcome::Done)
            return final || inPiece(lexed.at) == end ? nullptr : inPiece(lexed.at);
        if (lexed.at >= stitch + prefix)
            return inPiece(lexed.at);
        // The token that the carried bytes begin needs more of the piece.
        const unsigned char *stopped = Carry(lx, r.w, lexed.at);
        assert(stopped >= stitch + prefix || more == 0);
        if (more == 0)
            return nullptr;
        p = inPiece(stopped);
        if (stopped < r.w.end) {
            // A backslash of the piece whose splice the stitch left undecided.
            StartHolding(lx, OffsetAt(r.w, stopped));
            const HoldStep hold = FeedHold(lx, p + 1, end);
            if (hold.verdict == Held::Undecided)
                return nullptr;
            p = hold.at;
            heldBackslash = hold.verdict == Held::Backslash;
        }
    }
}

template <class R> void LexBytes(R &r, const unsigned char *in, const unsigned char *end) {
    Lexer &lx = r.lx;
    const std::uint64_t pieceOffset = lx.offset;
    lx.offset += static_cast<std::uint64_t>(end - in);
    const unsigned char *p = in;
    bool heldBackslash = false;
    if (lx.holding) {
        const HoldStep hold = FeedHold(lx, p, end);
        if (hold.verdict == Held::Undecided)
            return;
        p = hold.at;
        heldBackslash = hold.verdict == Held::Backslash;
    }
    if (lx.carriedLength != 0 || heldBackslash) {
        p = LexStitched(r, p, end, heldBackslash, pieceOffset, in);
        if (p == nullptr)
            return;
    }
    r.w = Window{in, end, end, false, in, pieceOffset, in, nullptr, 0};
    const Lexed lexed = LexWindow(r, p);
    if (lexed.outcome != Outcome::RanOut)
        return;
    const unsigned char *stopped = Carry(lx, r.w, lexed.at);
    if (stopped < end) {
        StartHolding(lx, OffsetAt(r.w, stopped));
        const HoldStep hold = FeedHold(lx, stopped + 1, end);
        assert(hold.verdict == Held::Undecided);
        (void)hold;
    }
}

// Lexes the n bytes at `in`, handing their parts to `sink`.
template <class Sink> void LexPieceInto(Lexer &lexer, const unsigned char *in, std::size_t n, Sink &sink) {
    Run<Sink> r{lexer, sink};
    if (n != 0)
        LexBytes(r, in, in + n);
}

// Ends the text, handing the parts that it held back to `sink`.
template <class Sink> void FinishLexingInto(Lexer &lexer, Sink &sink) {
    Run<Sink> r{lexer, sink};
    bool heldBackslash = false;
    if (lexer.holding)
        heldBackslash = FeedHold(lexer, nullptr, nullptr).verdict == Held::Backslash;
    const unsigned char nothing[1] = {0};
    if (lexer.carriedLength != 0 || heldBackslash) {
        LexStitched(r, nothing, nullptr, heldBackslash, lexer.offset, nothing);
    } else {
        r.w = Window{nothing, nothing, nothing, true, nothing, lexer.offset, nothing, nullptr, 0};
        LexWindow(r, nothing);
    }
    sink.Flush();
    lexer = StartLexing(lexer.dialect, lexer.keepComments);
}

} // namespace steps
} // namespace tokens

#endif
