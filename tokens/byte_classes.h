// SPDX-License-Identifier: MIT
// What each byte may be to the lexer, as bits of one 256-entry table
// worked out at compile time: a byte may be in several classes.
#ifndef TOKENS_BYTE_CLASSES_H
#define TOKENS_BYTE_CLASSES_H

#include <cstdint>

namespace tokens {

enum ByteClass : std::uint16_t {
    SpliceBlank = 1 << 0,   // space, tab, vertical tab, form feed: blanks that a splice forgives
    Space = 1 << 1,         // those and NUL, which compilers take for a blank between tokens
    LineEnd = 1 << 2,       // line feed, carriage return
    WordPart = 1 << 3,      // letters, digits, _, $ and every byte above 0x7F: an identifier's
    WordStart = 1 << 4,     // WordPart but digits
    NumberPart = 1 << 5,    // letters, digits, _, . and every byte above 0x7F: a pp-number's
    SuffixPart = 1 << 6,    // letters, digits, _ and every byte above 0x7F: a literal suffix's
    AsciiWordPart = 1 << 7, // letters, digits and _: what a digit separator or a standard suffix takes
    Digit = 1 << 8,
    HexDigit = 1 << 9,
    OctalDigit = 1 << 10,
    Delimiter = 1 << 11,       // what a raw string's delimiter may hold: printable ASCII but space ( ) \ $ @ `
    StringStop = 1 << 12,      // ends a run of a string literal's plain bytes: " \ and line ends
    CharStop = 1 << 13,        // the same for a character literal: ' \ and line ends
    LineCommentStop = 1 << 14, // ends a run of a line comment's bytes: \ and line ends
};

constexpr std::uint16_t ClassesOfByte(int c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    const bool high = c >= 0x80;
    std::uint16_t classes = 0;
    if (c == ' ' || c == '\t' || c == '\v' || c == '\f')
        classes |= SpliceBlank | Space;
    if (c == '\0')
        classes |= Space;
    if (c == '\n' || c == '\r')
        classes |= LineEnd | StringStop | CharStop;
    if (letter || digit || c == '_' || c == '$' || high)
        classes |= WordPart;
    if (letter || c == '_' || c == '$' || high)
        classes |= WordStart;
    if (letter || digit || c == '_' || c == '.' || high)
        classes |= NumberPart;
    if (letter || digit || c == '_' || high)
        classes |= SuffixPart;
    if (letter || digit || c == '_')
        classes |= AsciiWordPart;
    if (digit)
        classes |= Digit | HexDigit;
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
        classes |= HexDigit;
    if (c >= '0' && c <= '7')
        classes |= OctalDigit;
    if (c > ' ' && c < 0x7F && c != '(' && c != ')' && c != '\\' && c != '$' && c != '@' && c != '`')
        classes |= Delimiter;
    if (c == '"' || c == '\\')
        classes |= StringStop;
    if (c == '\'' || c == '\\')
        classes |= CharStop;
    if (c == '\\' || c == '\n' || c == '\r')
        classes |= LineCommentStop;
    return classes;
}

struct ByteClassTable {
    std::uint16_t of[256] = {};
};

constexpr ByteClassTable BuildByteClassTable() {
    ByteClassTable table;
    for (int c = 0; c < 256; c++)
        table.of[c] = ClassesOfByte(c);
    return table;
}

inline constexpr ByteClassTable kByteClasses = BuildByteClassTable();

// Whether the char c (a byte, or a negative end of the text) is in `which`.
constexpr bool Is(int c, std::uint16_t which) { return c >= 0 && c < 256 && (kByteClasses.of[c] & which) != 0; }

static_assert(Is('\f', SpliceBlank) && Is('\0', Space) && !Is('\0', SpliceBlank) && Is('\r', LineEnd), "blanks");
static_assert(Is('$', WordStart) && !Is('$', NumberPart) && !Is('$', SuffixPart) && Is(0x80, WordStart) &&
                  Is(0xFF, SuffixPart) && !Is(0x80, AsciiWordPart),
              "words, numbers and suffixes");
static_assert(Is('e', HexDigit) && !Is('8', OctalDigit) && Is('~', Delimiter) && Is('"', Delimiter) &&
                  !Is('$', Delimiter) && !Is(' ', Delimiter),
              "digits and delimiters");
static_assert(!Is(-1, Space) && !Is(-2, WordPart), "the end of the text is in no class");

} // namespace tokens

#endif
