// SPDX-License-Identifier: MIT
// The token lexer: a C++20 or C17 text, arriving in pieces of any size,
// read as a compiler's lexer reads it before preprocessing (translation
// phases 1 to 3, as clang's raw lexer reads them), and handed out as token
// parts (token_part.h), the same parts however the text is cut:
//  - a byte-order mark at the start is skipped;
//  - line splices (splices.h) are taken out everywhere but in raw strings;
//  - comments and blanks (NUL among them) separate tokens, and so do line
//    ends (LF, CR or CRLF), which a token's place tells;
//  - identifiers (with $, universal character names, and every byte above
//    0x7F), pp-numbers (1.e+5, 0x1P-3, C++'s 1'000; in C++, a sign after p
//    only in a hexadecimal one, as clang reads it), literals with their
//    prefixes and C++'s suffixes, raw strings, header names after
//    #include, #include_next and #import, and punctuators, the longest
//    first (a++b is a ++ b), digraphs as they are spelled and <:: as C++
//    reads it; a byte that begins no token is one of its own;
//  - an unterminated string or character literal ends where its line
//    ends; an unterminated comment or raw string runs to the end;
//  - comments go out as parts of their own only where the lexer was
//    started keeping them: else none, and the token parts are the same
//    either way.
//
// Each rule is written once, in the function that takes its token; what
// a piece leaves undecided (a token whose next byte is in the next piece,
// a backslash that may begin a splice) is carried over, a few bytes, and
// taken again with the next piece, so that the lexer's memory is the same
// whatever the text.
#ifndef TOKENS_LEXER_H
#define TOKENS_LEXER_H

#include "tokens/dialect.h"
#include "tokens/splices.h"
#include "tokens/token_part.h"

#include <cstddef>
#include <cstdint>

namespace tokens {

// What the lexer is in the middle of, between two pieces.
enum class LexMode : std::uint8_t {
    Between,      // between tokens
    Identifier,   // an identifier too long to carry, its first part out
    Number,       // the same for a pp-number
    Suffix,       // the same for a literal's suffix
    StringBody,   // between a string literal's quotes
    CharBody,     // between a character literal's quotes
    SuffixCheck,  // after a literal's closing quote: a suffix may follow
    RawDelimiter, // after a raw string's R"
    RawBody,      // after its delimiter's (
    RawSalvage,   // after an R" that no delimiter follows: to the next "
    HeaderName,   // after a header name's <
    LineComment,
    BlockComment,
};

// What a directive's first tokens make of the next one.
enum class DirectiveStep : std::uint8_t {
    None,
    AfterHash,      // the # that starts a directive: its name may follow
    HeaderNameNext, // #include and its kin: a < begins a header name
};

// Where a literal's body stands in an escape.
enum class BodyEscape : std::uint8_t { None, Backslash, Hex, Octal1, Octal2 };

// The most bytes carried from one piece to the next, and the most bytes
// of a token that does not begin a part until its end is seen: longer
// identifiers, numbers and suffixes (which prefix no literal and name no
// directive) go out part by part.
constexpr std::size_t kMostCarried = 48;
constexpr std::size_t kLongestHeldToken = 32;

constexpr std::size_t kLongestDelimiter = 16;

struct Lexer {
    Dialect dialect = Dialect::Cxx;
    bool keepComments = false; // comments go out as parts (token_part.h)
    LexMode mode = LexMode::Between;
    Place place = kLineStart; // what precedes the next token
    DirectiveStep directive = DirectiveStep::None;
    bool lookedForMark = false; // the byte-order mark
    // The token that the mode is in the middle of.
    TokenKind kind = TokenKind::Other;
    BodyEscape escape = BodyEscape::None;
    bool bodyEmpty = false;       // a character literal's, so far: '' takes no suffix
    unsigned char numberLast = 0; // the last byte of a pp-number, where it may take a sign
    bool numberHexadecimal = false;
    bool rawClosing = false; // a ) read in a raw string's body, and rawMatched delimiter bytes after it
    std::uint8_t rawMatched = 0;
    std::uint8_t delimiterLength = 0;
    unsigned char delimiter[kLongestDelimiter] = {};
    // The bytes that a piece ended before they could be taken, from where
    // lexing is to go on, splices taken out, each with its offset.
    std::uint8_t carriedLength = 0;
    unsigned char carried[kMostCarried] = {};
    std::uint64_t carriedOffsets[kMostCarried] = {};
    // A backslash that a piece ended before its splice was decided, and
    // the blanks after it, the first kMostLiteralBlanks of them kept: they
    // may be a literal's bytes.
    bool holding = false;
    SpliceScan hold{};
    SpliceContext holdContext = SpliceContext::Code;
    std::uint8_t heldLength = 0;
    unsigned char held[kMostLiteralBlanks] = {};
    std::uint64_t holdOffset = 0;
    std::uint64_t offset = 0; // of the next piece's first byte in the text
};

Lexer StartLexing(Dialect dialect, bool keepComments = false);

// Lexes the next n bytes of the text, handing their parts to `sink`.
void LexPiece(Lexer &lexer, const unsigned char *in, std::size_t n, PartSink sink, void *context);

// Ends the text: hands out the parts that it was holding back. The lexer
// then starts a new text, in the same dialect, keeping comments or not as
// before.
void FinishLexing(Lexer &lexer, PartSink sink, void *context);

} // namespace tokens

#endif
