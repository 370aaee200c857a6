// SPDX-License-Identifier: MIT
// The normalizing automaton, held as data: GetCharCode sorts each input value
// into a character class, and `table` gives, for the current state and that
// class, which bytes to write and the next state. Everything else in
// codeprint is derived from these definitions. WalkTable (walk_table.h) runs
// the table one step a byte, the plain definition of the normalization that
// the fast normalizer, which takes whole runs, must equal.
#ifndef CODEPRINT_AUTOMATON_H
#define CODEPRINT_AUTOMATON_H

#include <cstdint>
#include <cstdio>
#include <type_traits>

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
    InCode,                     // 0
    InString,                   // 1
    InCharLiteral,              // 2
    InBlockComment,             // 3
    InLineCommentAfterSpace,    // 4
    InLineComment,              // 5
    InCodeAfterSpace,           // 6
    SlashHeldAfterSpace,        // 7
    SlashHeld,                  // 8
    BlockCommentStar,           // 9
    AfterSlashBackslash,        // 10
    StringEscape,               // 11
    CharLiteralEscape,          // 12
    BackslashHeldAfterSpace,    // 13
    BackslashHeld,              // 14
    InBlockCommentAfterSpace,   // 15
    BlockCommentStarAfterSpace, // 16
    StateCount,
    Finished = 255
};

// The bytes that an entry writes, above its next state in the low byte.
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

// A table entry: the flags of the bytes that the step writes, or-ed with its
// next state in the low byte. Built from its named parts as numbers, not by
// or-ing enumerators of different types (deprecated since C++20).
template <typename... Flags>
constexpr std::int32_t Step(State next, Flags... writes) {
    static_assert((std::is_same_v<Flags, EntryFlag> && ...), "a step writes EntryFlag bytes");
    return (std::int32_t{next} | ... | std::int32_t{writes});
}

constexpr int kTableSize = int{StateCount} * int{ClassCount};

// One row per state, one column per class. `Step(InCodeAfterSpace,
// EmitSpace)` is 0x206: write a space, go to state 6; `Step(
// AfterSlashBackslash, EmitSlash, EmitInput)` is 0x50A. Entries that drop
// the byte after a held slash or backslash (`Step(InCode, EmitSlash)`, not
// `Step(InCode, EmitSlash, EmitInput)`; `Step(InCode, EmitBackslash)`) are
// deliberate: stored fingerprints depend on every entry.
inline constexpr std::int32_t table[kTableSize] = {
    // InCode
    Step(InCodeAfterSpace, EmitSpace),        // LineEnd
    Step(InCodeAfterSpace, EmitSpace),        // Blank
    Step(SlashHeld),                          // Slash
    Step(InCode, EmitInput),                  // Star
    Step(InString, EmitInput),                // DoubleQuote
    Step(InCharLiteral, EmitInput),           // SingleQuote
    Step(BackslashHeld),                      // Backslash
    Step(InCode, EmitInput),                  // OtherByte
    Step(Finished),                           // EndOfInput
    // InString
    Step(InString, EmitInput),                // LineEnd
    Step(InString, EmitInput),                // Blank
    Step(InString, EmitInput),                // Slash
    Step(InString, EmitInput),                // Star
    Step(InCode, EmitInput),                  // DoubleQuote
    Step(InString, EmitInput),                // SingleQuote
    Step(StringEscape, EmitInput),            // Backslash
    Step(InString, EmitInput),                // OtherByte
    Step(Finished),                           // EndOfInput
    // InCharLiteral
    Step(InCharLiteral, EmitInput),           // LineEnd
    Step(InCharLiteral, EmitInput),           // Blank
    Step(InCharLiteral, EmitInput),           // Slash
    Step(InCharLiteral, EmitInput),           // Star
    Step(InCharLiteral, EmitInput),           // DoubleQuote
    Step(InCode, EmitInput),                  // SingleQuote
    Step(CharLiteralEscape, EmitInput),       // Backslash
    Step(InCharLiteral, EmitInput),           // OtherByte
    Step(Finished),                           // EndOfInput
    // InBlockComment
    Step(InBlockComment),                     // LineEnd
    Step(InBlockComment),                     // Blank
    Step(InBlockComment),                     // Slash
    Step(BlockCommentStar),                   // Star
    Step(InBlockComment),                     // DoubleQuote
    Step(InBlockComment),                     // SingleQuote
    Step(InBlockComment),                     // Backslash
    Step(InBlockComment),                     // OtherByte
    Step(Finished),                           // EndOfInput
    // InLineCommentAfterSpace
    Step(InCodeAfterSpace),                   // LineEnd
    Step(InLineCommentAfterSpace),            // Blank
    Step(InLineCommentAfterSpace),            // Slash
    Step(InLineCommentAfterSpace),            // Star
    Step(InLineCommentAfterSpace),            // DoubleQuote
    Step(InLineCommentAfterSpace),            // SingleQuote
    Step(InLineCommentAfterSpace),            // Backslash
    Step(InLineCommentAfterSpace),            // OtherByte
    Step(Finished),                           // EndOfInput
    // InLineComment
    Step(InCodeAfterSpace, EmitSpace),        // LineEnd
    Step(InLineComment),                      // Blank
    Step(InLineComment),                      // Slash
    Step(InLineComment),                      // Star
    Step(InLineComment),                      // DoubleQuote
    Step(InLineComment),                      // SingleQuote
    Step(InLineComment),                      // Backslash
    Step(InLineComment),                      // OtherByte
    Step(Finished),                           // EndOfInput
    // InCodeAfterSpace
    Step(InCodeAfterSpace),                   // LineEnd
    Step(InCodeAfterSpace),                   // Blank
    Step(SlashHeldAfterSpace),                // Slash
    Step(InCode, EmitInput),                  // Star
    Step(InString, EmitInput),                // DoubleQuote
    Step(InCharLiteral, EmitInput),           // SingleQuote
    Step(BackslashHeldAfterSpace),            // Backslash
    Step(InCode, EmitInput),                  // OtherByte
    Step(Finished),                           // EndOfInput
    // SlashHeldAfterSpace
    Step(InCodeAfterSpace, EmitSlash, EmitSpace),// LineEnd
    Step(InCodeAfterSpace, EmitSlash, EmitSpace),// Blank
    Step(InLineCommentAfterSpace),            // Slash
    Step(InBlockCommentAfterSpace),           // Star
    Step(InString, EmitSlash),                // DoubleQuote
    Step(InCharLiteral, EmitSlash),           // SingleQuote
    Step(AfterSlashBackslash, EmitSlash, EmitInput),// Backslash
    Step(InCode, EmitSlash),                  // OtherByte
    Step(Finished, EmitSlash),                // EndOfInput
    // SlashHeld
    Step(InCodeAfterSpace, EmitSlash, EmitSpace),// LineEnd
    Step(InCodeAfterSpace, EmitSlash, EmitSpace),// Blank
    Step(InLineComment),                      // Slash
    Step(InBlockComment),                     // Star
    Step(InString, EmitSlash),                // DoubleQuote
    Step(InCharLiteral, EmitSlash),           // SingleQuote
    Step(AfterSlashBackslash, EmitSlash, EmitInput),// Backslash
    Step(InCode, EmitSlash),                  // OtherByte
    Step(Finished, EmitSlash),                // EndOfInput
    // BlockCommentStar
    Step(InBlockComment),                     // LineEnd
    Step(InBlockComment),                     // Blank
    Step(InCode),                             // Slash
    Step(InBlockComment),                     // Star
    Step(InBlockComment),                     // DoubleQuote
    Step(InBlockComment),                     // SingleQuote
    Step(InBlockComment),                     // Backslash
    Step(InBlockComment),                     // OtherByte
    Step(Finished),                           // EndOfInput
    // AfterSlashBackslash
    Step(InCode, EmitInput),                  // LineEnd
    Step(InCode, EmitInput),                  // Blank
    Step(InCode, EmitInput),                  // Slash
    Step(InCode, EmitInput),                  // Star
    Step(InCode, EmitInput),                  // DoubleQuote
    Step(InCode, EmitInput),                  // SingleQuote
    Step(InCode, EmitInput),                  // Backslash
    Step(InCode, EmitInput),                  // OtherByte
    Step(Finished),                           // EndOfInput
    // StringEscape
    Step(InString, EmitInput),                // LineEnd
    Step(InString, EmitInput),                // Blank
    Step(InString, EmitInput),                // Slash
    Step(InString, EmitInput),                // Star
    Step(InString, EmitInput),                // DoubleQuote
    Step(InString, EmitInput),                // SingleQuote
    Step(InString, EmitInput),                // Backslash
    Step(InString, EmitInput),                // OtherByte
    Step(Finished),                           // EndOfInput
    // CharLiteralEscape
    Step(InCharLiteral, EmitInput),           // LineEnd
    Step(InCharLiteral, EmitInput),           // Blank
    Step(InCharLiteral, EmitInput),           // Slash
    Step(InCharLiteral, EmitInput),           // Star
    Step(InCharLiteral, EmitInput),           // DoubleQuote
    Step(InCharLiteral, EmitInput),           // SingleQuote
    Step(InCharLiteral, EmitInput),           // Backslash
    Step(InCharLiteral, EmitInput),           // OtherByte
    Step(Finished),                           // EndOfInput
    // BackslashHeldAfterSpace
    Step(InCodeAfterSpace),                   // LineEnd
    Step(InCode, EmitBackslash),              // Blank
    Step(InCode, EmitBackslash),              // Slash
    Step(InCode, EmitBackslash),              // Star
    Step(InCode, EmitBackslash),              // DoubleQuote
    Step(InCode, EmitBackslash),              // SingleQuote
    Step(InCode, EmitBackslash),              // Backslash
    Step(InCode, EmitBackslash),              // OtherByte
    Step(Finished),                           // EndOfInput
    // BackslashHeld
    Step(InCodeAfterSpace, EmitSpace),        // LineEnd
    Step(InCode, EmitBackslash),              // Blank
    Step(InCode, EmitBackslash),              // Slash
    Step(InCode, EmitBackslash),              // Star
    Step(InCode, EmitBackslash),              // DoubleQuote
    Step(InCode, EmitBackslash),              // SingleQuote
    Step(InCode, EmitBackslash),              // Backslash
    Step(InCode, EmitBackslash),              // OtherByte
    Step(Finished),                           // EndOfInput
    // InBlockCommentAfterSpace
    Step(InBlockCommentAfterSpace),           // LineEnd
    Step(InBlockCommentAfterSpace),           // Blank
    Step(InBlockCommentAfterSpace),           // Slash
    Step(BlockCommentStarAfterSpace),         // Star
    Step(InBlockCommentAfterSpace),           // DoubleQuote
    Step(InBlockCommentAfterSpace),           // SingleQuote
    Step(InBlockCommentAfterSpace),           // Backslash
    Step(InBlockCommentAfterSpace),           // OtherByte
    Step(Finished),                           // EndOfInput
    // BlockCommentStarAfterSpace
    Step(InBlockCommentAfterSpace),           // LineEnd
    Step(InBlockCommentAfterSpace),           // Blank
    Step(InCodeAfterSpace),                   // Slash
    Step(InBlockCommentAfterSpace),           // Star
    Step(InBlockCommentAfterSpace),           // DoubleQuote
    Step(InBlockCommentAfterSpace),           // SingleQuote
    Step(InBlockCommentAfterSpace),           // Backslash
    Step(InBlockCommentAfterSpace),           // OtherByte
    Step(Finished),                           // EndOfInput
};

constexpr std::int32_t Entry(int state, int c) {
    return table[state * ClassCount + GetCharCode(c)];
}

// Calls write(byte) for each byte that `entry` writes on input value c, in
// the one order that the automaton defines: backslash, slash, space, input.
template <typename Write>
constexpr void EmitBytes(std::int32_t entry, int c, Write write) {
    if (entry & EmitBackslash) write('\\');
    if (entry & EmitSlash) write('/');
    if (entry & EmitSpace) write(' ');
    if (entry & EmitInput) write(c & 0xFF);
}

// What every driver relies on: each run ends at the end of input and only
// there, the end of input is never written, and one step writes at most two
// bytes.
constexpr bool TableIsWellFormed() {
    for (int s = 0; s < StateCount; s++) {
        for (int k = 0; k < ClassCount; k++) {
            const std::int32_t e = table[s * ClassCount + k];
            const int next = e & NextStateMask;
            int writes = 0;
            EmitBytes(e, 'a', [&](int) { writes++; });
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
static_assert(TableIsWellFormed(), "transition table breaks the drivers' assumptions");
static_assert(GetCharCode('\r') == LineEnd && GetCharCode('\t') == Blank &&
                  GetCharCode('\v') == OtherByte && GetCharCode(0) == OtherByte &&
                  GetCharCode(0xFF) == OtherByte && GetCharCode(EOF) == EndOfInput &&
                  GetCharCode(256) == OtherByte && GetCharCode(-2) == OtherByte,
              "character classes");

#endif
