// SPDX-License-Identifier: MIT
// The normalizing automaton, held as data: GetCharCode sorts each input value
// into a character class, and `table` gives, for the current state and that
// class, which bytes to write and the next state. Everything else in
// codeprint is derived from these definitions. WalkTable (walk_table.h) runs
// the table one step a byte, the plain definition of the normalization that
// the fast normalizer, which takes whole runs, must equal.
//
// Like the rest of codeprint's core library, shared by codeprint,
// codeprintsum, the tests and the fuzz target, it lives in the namespace
// codeprint.
#ifndef CODEPRINT_AUTOMATON_H
#define CODEPRINT_AUTOMATON_H

#include <cstdint>
#include <cstdio>
#include <type_traits>

namespace codeprint {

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
    case '\n':
    case '\r': return LineEnd;
    case ' ':
    case '\t': return Blank;
    case '/': return Slash;
    case '*': return Star;
    case '"': return DoubleQuote;
    case '\'': return SingleQuote;
    case '\\': return Backslash;
    case EOF: return EndOfInput;
    default: return OtherByte;
    }
}

// A table entry: the flags of the bytes that the transition writes, or-ed
// with its next state in the low byte. Built from its named parts as
// numbers, not by or-ing enumerators of different types (deprecated since
// C++20).
template <typename... Flags> constexpr std::int32_t Transition(State next, Flags... writes) {
    static_assert((std::is_same_v<Flags, EntryFlag> && ...), "a transition writes EntryFlag bytes");
    return (std::int32_t{next} | ... | std::int32_t{writes});
}

constexpr int kTableSize = int{StateCount} * int{ClassCount};

// One row per state, one column per class. `Transition(InCodeAfterSpace,
// EmitSpace)` is 0x206: write a space, go to state 6; `Transition(
// AfterSlashBackslash, EmitSlash, EmitInput)` is 0x50A. Entries that drop
// the byte after a held slash or backslash (`Transition(InCode, EmitSlash)`,
// not `Transition(InCode, EmitSlash, EmitInput)`; `Transition(InCode,
// EmitBackslash)`) are deliberate: stored fingerprints depend on every
// entry.
inline constexpr std::int32_t table[kTableSize] = {
    // InCode
    Transition(InCodeAfterSpace, EmitSpace), // LineEnd
    Transition(InCodeAfterSpace, EmitSpace), // Blank
    Transition(SlashHeld),                   // Slash
    Transition(InCode, EmitInput),           // Star
    Transition(InString, EmitInput),         // DoubleQuote
    Transition(InCharLiteral, EmitInput),    // SingleQuote
    Transition(BackslashHeld),               // Backslash
    Transition(InCode, EmitInput),           // OtherByte
    Transition(Finished),                    // EndOfInput
    // InString
    Transition(InString, EmitInput),     // LineEnd
    Transition(InString, EmitInput),     // Blank
    Transition(InString, EmitInput),     // Slash
    Transition(InString, EmitInput),     // Star
    Transition(InCode, EmitInput),       // DoubleQuote
    Transition(InString, EmitInput),     // SingleQuote
    Transition(StringEscape, EmitInput), // Backslash
    Transition(InString, EmitInput),     // OtherByte
    Transition(Finished),                // EndOfInput
    // InCharLiteral
    Transition(InCharLiteral, EmitInput),     // LineEnd
    Transition(InCharLiteral, EmitInput),     // Blank
    Transition(InCharLiteral, EmitInput),     // Slash
    Transition(InCharLiteral, EmitInput),     // Star
    Transition(InCharLiteral, EmitInput),     // DoubleQuote
    Transition(InCode, EmitInput),            // SingleQuote
    Transition(CharLiteralEscape, EmitInput), // Backslash
    Transition(InCharLiteral, EmitInput),     // OtherByte
    Transition(Finished),                     // EndOfInput
    // InBlockComment
    Transition(InBlockComment),   // LineEnd
    Transition(InBlockComment),   // Blank
    Transition(InBlockComment),   // Slash
    Transition(BlockCommentStar), // Star
    Transition(InBlockComment),   // DoubleQuote
    Transition(InBlockComment),   // SingleQuote
    Transition(InBlockComment),   // Backslash
    Transition(InBlockComment),   // OtherByte
    Transition(Finished),         // EndOfInput
    // InLineCommentAfterSpace
    Transition(InCodeAfterSpace),        // LineEnd
    Transition(InLineCommentAfterSpace), // Blank
    Transition(InLineCommentAfterSpace), // Slash
    Transition(InLineCommentAfterSpace), // Star
    Transition(InLineCommentAfterSpace), // DoubleQuote
    Transition(InLineCommentAfterSpace), // SingleQuote
    Transition(InLineCommentAfterSpace), // Backslash
    Transition(InLineCommentAfterSpace), // OtherByte
    Transition(Finished),                // EndOfInput
    // InLineComment
    Transition(InCodeAfterSpace, EmitSpace), // LineEnd
    Transition(InLineComment),               // Blank
    Transition(InLineComment),               // Slash
    Transition(InLineComment),               // Star
    Transition(InLineComment),               // DoubleQuote
    Transition(InLineComment),               // SingleQuote
    Transition(InLineComment),               // Backslash
    Transition(InLineComment),               // OtherByte
    Transition(Finished),                    // EndOfInput
    // InCodeAfterSpace
    Transition(InCodeAfterSpace),         // LineEnd
    Transition(InCodeAfterSpace),         // Blank
    Transition(SlashHeldAfterSpace),      // Slash
    Transition(InCode, EmitInput),        // Star
    Transition(InString, EmitInput),      // DoubleQuote
    Transition(InCharLiteral, EmitInput), // SingleQuote
    Transition(BackslashHeldAfterSpace),  // Backslash
    Transition(InCode, EmitInput),        // OtherByte
    Transition(Finished),                 // EndOfInput
    // SlashHeldAfterSpace
    Transition(InCodeAfterSpace, EmitSlash, EmitSpace),    // LineEnd
    Transition(InCodeAfterSpace, EmitSlash, EmitSpace),    // Blank
    Transition(InLineCommentAfterSpace),                   // Slash
    Transition(InBlockCommentAfterSpace),                  // Star
    Transition(InString, EmitSlash),                       // DoubleQuote
    Transition(InCharLiteral, EmitSlash),                  // SingleQuote
    Transition(AfterSlashBackslash, EmitSlash, EmitInput), // Backslash
    Transition(InCode, EmitSlash),                         // OtherByte
    Transition(Finished, EmitSlash),                       // EndOfInput
    // SlashHeld
    Transition(InCodeAfterSpace, EmitSlash, EmitSpace),    // LineEnd
    Transition(InCodeAfterSpace, EmitSlash, EmitSpace),    // Blank
    Transition(InLineComment),                             // Slash
    Transition(InBlockComment),                            // Star
    Transition(InString, EmitSlash),                       // DoubleQuote
    Transition(InCharLiteral, EmitSlash),                  // SingleQuote
    Transition(AfterSlashBackslash, EmitSlash, EmitInput), // Backslash
    Transition(InCode, EmitSlash),                         // OtherByte
    Transition(Finished, EmitSlash),                       // EndOfInput
    // BlockCommentStar
    Transition(InBlockComment), // LineEnd
    Transition(InBlockComment), // Blank
    Transition(InCode),         // Slash
    Transition(InBlockComment), // Star
    Transition(InBlockComment), // DoubleQuote
    Transition(InBlockComment), // SingleQuote
    Transition(InBlockComment), // Backslash
    Transition(InBlockComment), // OtherByte
    Transition(Finished),       // EndOfInput
    // AfterSlashBackslash
    Transition(InCode, EmitInput), // LineEnd
    Transition(InCode, EmitInput), // Blank
    Transition(InCode, EmitInput), // Slash
    Transition(InCode, EmitInput), // Star
    Transition(InCode, EmitInput), // DoubleQuote
    Transition(InCode, EmitInput), // SingleQuote
    Transition(InCode, EmitInput), // Backslash
    Transition(InCode, EmitInput), // OtherByte
    Transition(Finished),          // EndOfInput
    // StringEscape
    Transition(InString, EmitInput), // LineEnd
    Transition(InString, EmitInput), // Blank
    Transition(InString, EmitInput), // Slash
    Transition(InString, EmitInput), // Star
    Transition(InString, EmitInput), // DoubleQuote
    Transition(InString, EmitInput), // SingleQuote
    Transition(InString, EmitInput), // Backslash
    Transition(InString, EmitInput), // OtherByte
    Transition(Finished),            // EndOfInput
    // CharLiteralEscape
    Transition(InCharLiteral, EmitInput), // LineEnd
    Transition(InCharLiteral, EmitInput), // Blank
    Transition(InCharLiteral, EmitInput), // Slash
    Transition(InCharLiteral, EmitInput), // Star
    Transition(InCharLiteral, EmitInput), // DoubleQuote
    Transition(InCharLiteral, EmitInput), // SingleQuote
    Transition(InCharLiteral, EmitInput), // Backslash
    Transition(InCharLiteral, EmitInput), // OtherByte
    Transition(Finished),                 // EndOfInput
    // BackslashHeldAfterSpace
    Transition(InCodeAfterSpace),      // LineEnd
    Transition(InCode, EmitBackslash), // Blank
    Transition(InCode, EmitBackslash), // Slash
    Transition(InCode, EmitBackslash), // Star
    Transition(InCode, EmitBackslash), // DoubleQuote
    Transition(InCode, EmitBackslash), // SingleQuote
    Transition(InCode, EmitBackslash), // Backslash
    Transition(InCode, EmitBackslash), // OtherByte
    Transition(Finished),              // EndOfInput
    // BackslashHeld
    Transition(InCodeAfterSpace, EmitSpace), // LineEnd
    Transition(InCode, EmitBackslash),       // Blank
    Transition(InCode, EmitBackslash),       // Slash
    Transition(InCode, EmitBackslash),       // Star
    Transition(InCode, EmitBackslash),       // DoubleQuote
    Transition(InCode, EmitBackslash),       // SingleQuote
    Transition(InCode, EmitBackslash),       // Backslash
    Transition(InCode, EmitBackslash),       // OtherByte
    Transition(Finished),                    // EndOfInput
    // InBlockCommentAfterSpace
    Transition(InBlockCommentAfterSpace),   // LineEnd
    Transition(InBlockCommentAfterSpace),   // Blank
    Transition(InBlockCommentAfterSpace),   // Slash
    Transition(BlockCommentStarAfterSpace), // Star
    Transition(InBlockCommentAfterSpace),   // DoubleQuote
    Transition(InBlockCommentAfterSpace),   // SingleQuote
    Transition(InBlockCommentAfterSpace),   // Backslash
    Transition(InBlockCommentAfterSpace),   // OtherByte
    Transition(Finished),                   // EndOfInput
    // BlockCommentStarAfterSpace
    Transition(InBlockCommentAfterSpace), // LineEnd
    Transition(InBlockCommentAfterSpace), // Blank
    Transition(InCodeAfterSpace),         // Slash
    Transition(InBlockCommentAfterSpace), // Star
    Transition(InBlockCommentAfterSpace), // DoubleQuote
    Transition(InBlockCommentAfterSpace), // SingleQuote
    Transition(InBlockCommentAfterSpace), // Backslash
    Transition(InBlockCommentAfterSpace), // OtherByte
    Transition(Finished),                 // EndOfInput
};

// The entry for a working state and an input value.
constexpr std::int32_t EntryFor(int state, int c) { return table[state * ClassCount + GetCharCode(c)]; }

constexpr bool IsWorkingState(int state) { return state >= 0 && state < StateCount; }

// Calls write(byte) for each byte that `entry` writes on input value c, in
// the one order that the automaton defines: backslash, slash, space, input.
template <typename Write> constexpr void EmitBytes(std::int32_t entry, int c, Write write) {
    if (entry & EmitBackslash)
        write('\\');
    if (entry & EmitSlash)
        write('/');
    if (entry & EmitSpace)
        write(' ');
    if (entry & EmitInput)
        write(c & 0xFF);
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
static_assert(GetCharCode('\r') == LineEnd && GetCharCode('\t') == Blank && GetCharCode('\v') == OtherByte &&
                  GetCharCode(0) == OtherByte && GetCharCode(0xFF) == OtherByte && GetCharCode(EOF) == EndOfInput &&
                  GetCharCode(256) == OtherByte && GetCharCode(-2) == OtherByte,
              "character classes");

} // namespace codeprint

#endif
