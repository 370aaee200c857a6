// SPDX-License-Identifier: MIT
// What the lexer hands out: each token as one or more parts, in order,
// each a run of its bytes as they stand in the text. A token is cut into
// parts where a line splice lies inside it (the splice belongs to no part),
// where a piece of the text ends inside it, and, for a string literal,
// between its prefix and opening quote, its body, its closing quote and
// its suffix. Its first part says what precedes it; its last part may be
// empty, where only a later byte said that the token had ended.
//
// A lexer started keeping comments (lexer.h) hands out each one too, in
// its place among the tokens, as parts of the kind Comment: its opening
// marker, its body and its closing marker, cut as a token is. Comment
// parts say nothing of the tokens around them, and every one of them
// carries its own offset, so that a byte's place is known wherever a part
// was cut.
#ifndef TOKENS_TOKEN_PART_H
#define TOKENS_TOKEN_PART_H

#include <cstddef>
#include <cstdint>

namespace tokens {

enum class TokenKind : std::uint8_t {
    Identifier,
    Number,        // a pp-number
    CharLiteral,   // with its prefix and suffix; unterminated, to its line end
    StringLiteral, // the same, but raw strings
    RawString,     // with its prefix and suffix; or, where its delimiter is none, to the next "
    HeaderName,    // <...> after #include, #include_next or #import, to > or its line end
    Punctuator,
    Other,   // a byte that begins no token: a stray backslash, @, `, a control byte
    Comment, // a comment, where the lexer keeps them: no token, but a blank between two
};

enum class Segment : std::uint8_t {
    Spelling, // the bytes of any token but a string literal
    Opening,  // a string literal's prefix and opening quote; a comment's // or /*
    Body,     // its bytes between the quotes; a comment's between its markers, the last part of a
              // line comment, and of a block comment that the text ends in, maybe empty
    Closing,  // its closing quote; a block comment's */
    Suffix,   // its suffix: the last part of every string literal, maybe empty
};

// A string or character literal's encoding prefix.
enum class Prefix : std::uint8_t { None, L, u, U, u8 };

// What the end of a string literal's body leaves open: an escape that a
// digit after it would extend.
enum class OpenEscape : std::uint8_t { None, Hex, Octal };

// A directive's name: what it makes of the tokens after it.
enum class DirectiveName : std::uint8_t { None, Define, Include, Other };

// Flags and places are 16-bit words: a store through a byte might be of
// anything, and would make a compiler read again what it holds in
// registers.
using PartFlags = std::uint16_t;
using Place = std::uint16_t;

// TokenPart::flags
constexpr PartFlags kBegins = 1; // the token's first part
constexpr PartFlags kEnds = 2;   // its last

// TokenPart::place: what precedes a token, on its first part.
constexpr Place kLineStart = 1;      // a line end, or the start of the text; no token since
constexpr Place kBlankBefore = 2;    // a blank, line end or comment since the last token
constexpr Place kDirectiveStart = 4; // the token is the # (or %:) that starts a directive

struct TokenPart {
    const unsigned char *bytes;
    std::uint32_t length;
    TokenKind kind;
    Segment segment;
    PartFlags flags;
    Place place;
    std::int8_t punctuator = -1;                   // its index in kPunctuators, on a punctuator's first part
    DirectiveName directive = DirectiveName::None; // on the first part of a directive's name
    Prefix prefix = Prefix::None;                  // on a string literal's first part
    OpenEscape escape = OpenEscape::None;          // on a string literal's closing quote
    // Of the token's first byte in the text; on every comment part, of
    // the part's own first byte (on an empty one, of the byte that follows).
    std::uint64_t offset = 0;
};

// Receives the parts of a piece of the text, a batch at a time; the bytes
// that they point at last until it returns.
using PartSink = void (*)(void *context, const TokenPart *parts, std::size_t n);

} // namespace tokens

#endif
