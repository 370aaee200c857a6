// SPDX-License-Identifier: MIT
// The token normalizer of codeprintsum --tokens: the text read as C and C++
// tokens, as a compiler's lexer reads it before preprocessing, written
// back one token a line, so that only a change of the tokens changes it:
//  - line splices (a backslash, blanks a compiler forgives, a line end)
//    are taken out everywhere but in raw strings; comments separate tokens
//    and are dropped; so is whatever else separates two tokens;
//  - identifiers, pp-numbers (1.e+5, 1'000), literals with their prefixes
//    and suffixes, raw strings and header names keep their spelling byte
//    for byte; punctuators are taken longest first (a++b is a ++ b), and
//    digraphs as they are spelled;
//  - adjacent string literals of one prefix are joined as a compiler joins
//    them, where an escape would run on into the next literal ("\x1" "2")
//    with "" between; raw strings are never joined;
//  - >> is two tokens >, as it is where it closes two template argument
//    lists, which a formatter writes either way;
//  - a preprocessing directive (# first on its line) is one line of its
//    tokens, a blank between two, and ends where its line ends; the
//    parenthesis that makes a macro function-like follows its name with no
//    blank.
// An unterminated comment, literal or raw string runs to the end of the
// text, a character outside the basic set is part of an identifier, and a
// byte that begins no token is a token of its own.
//
// A run starts with a value-initialized TokenLexer, passes every piece of
// the text, in order, to NormalizeTokens, and ends with FinishTokens. The
// text written is the same however the input was cut into pieces.
#ifndef CODEPRINTSUM_TOKEN_LEXER_H
#define CODEPRINTSUM_TOKEN_LEXER_H

#include <cstddef>
#include <cstdint>

namespace codeprintsum {

// What the lexer is in the middle of, between two bytes.
enum class Scan : std::uint8_t {
    Between,          // between tokens
    Identifier,       // an identifier (or a literal's suffix), written as it comes
    HeldWord,         // an identifier held back: it may prefix a literal or name a directive
    Backslash,        // a backslash that a u or U makes part of an identifier
    Number,           // a pp-number
    NumberQuote,      // a ' in a pp-number: a digit separator, or a literal next
    Punctuator,       // a punctuator that a longer one may still take in
    LessColonColon,   // <:: that the next byte splits (<:: is < :: in C++)
    LineComment,      // after //
    BlockComment,     // after /*
    BlockCommentStar, // after a * in a block comment
    String,           // in a string literal
    StringEscape,     // after a backslash in one
    StringHex,        // in a hexadecimal escape, which any hex digit extends
    StringOctal,      // in an octal escape of fewer than three digits
    AfterString,      // after a string literal's closing quote
    StringSuffix,     // a suffix after it, held back until it is known standard
    Char,             // in a character literal
    CharEscape,       // after a backslash in one
    AfterChar,        // after a character literal's closing quote
    RawDelimiter,     // R" and the delimiter, until its (
    RawBody,          // in a raw string
    RawClosing,       // after a ) in a raw string, matching the delimiter
    HeaderName,       // <...> after #include
};

// An escape at the end of a string literal that a digit at the start of
// the next one would extend.
enum class OpenEscape : std::uint8_t { None, Hex, Octal };

// What a directive's name makes of the tokens after it.
enum class Directive : std::uint8_t { Other, Define, Include };

struct TokenLexer {
    Scan scan = Scan::Between;
    // Line splices: a backslash and blanks held until the next byte says
    // whether a line end follows; a carriage return that ended a splice,
    // whose line feed belongs to it.
    std::uint8_t heldLength = 0;
    unsigned char held[9] = {};
    bool spliceEndsAtLineFeed = false;
    // Where tokens stand.
    bool separatorDue = false;  // a token was written since the last line end
    bool atLineStart = true;    // no token since the last line end
    bool blankBefore = false;   // something separates the next token from the last
    bool inDirective = false;
    bool lastWasIdentifier = false;
    Directive directive = Directive::Other;
    std::uint8_t directiveTokens = 0;
    bool backslashInIdentifier = false;
    // The bytes of a token held back: a word, a suffix, a punctuator, a
    // raw string's delimiter.
    std::uint8_t pendingLength = 0;
    unsigned char pending[16] = {};
    std::uint8_t punctuatorNode = 0;
    unsigned char lastNumberByte = 0;
    // The string literal that later ones may join, its closing quote not
    // written yet.
    bool runOpen = false;
    std::uint8_t runPrefixLength = 0;
    unsigned char runPrefix[3] = {};
    OpenEscape openEscape = OpenEscape::None;   // at the end of the run
    OpenEscape joinEscape = OpenEscape::None;   // to check at the joined literal's first byte
    std::uint8_t octalDigits = 0;
    std::uint8_t rawMatched = 0;  // bytes of ")delimiter" matched
};

// The most text that a piece of n bytes gives, held-back bytes of earlier
// pieces included.
constexpr std::size_t TokenTextCapacity(std::size_t n) { return 2 * n + 64; }

// Normalizes the n bytes at `in`, writing at `out`; returns the end of
// what it wrote.
unsigned char *NormalizeTokens(TokenLexer &lexer, const unsigned char *in, std::size_t n, unsigned char *out);

// Ends the text: writes what was held back and the last line end; returns
// the end of what it wrote. The lexer is then as new.
unsigned char *FinishTokens(TokenLexer &lexer, unsigned char *out);

} // namespace codeprintsum

#endif
