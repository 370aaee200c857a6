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

// One row per state, one column per class. An entry is its flags or-ed with
// its next state, so `EmitSpace | InCodeAfterSpace` is 0x206: write a space,
// go to state 6; `EmitSlash | EmitInput | AfterSlashBackslash` is 0x50A.
// Entries that drop the byte after a held slash or backslash (`EmitSlash |
// InCode`, not `EmitSlash | EmitInput | InCode`; `EmitBackslash | InCode`)
// are deliberate: stored fingerprints depend on every entry.
inline constexpr std::int32_t table[StateCount * ClassCount] = {
    // InCode
    EmitSpace | InCodeAfterSpace,         // LineEnd
    EmitSpace | InCodeAfterSpace,         // Blank
    SlashHeld,                            // Slash
    EmitInput | InCode,                   // Star
    EmitInput | InString,                 // DoubleQuote
    EmitInput | InCharLiteral,            // SingleQuote
    BackslashHeld,                        // Backslash
    EmitInput | InCode,                   // OtherByte
    Finished,                             // EndOfInput
    // InString
    EmitInput | InString,                 // LineEnd
    EmitInput | InString,                 // Blank
    EmitInput | InString,                 // Slash
    EmitInput | InString,                 // Star
    EmitInput | InCode,                   // DoubleQuote
    EmitInput | InString,                 // SingleQuote
    EmitInput | StringEscape,             // Backslash
    EmitInput | InString,                 // OtherByte
    Finished,                             // EndOfInput
    // InCharLiteral
    EmitInput | InCharLiteral,            // LineEnd
    EmitInput | InCharLiteral,            // Blank
    EmitInput | InCharLiteral,            // Slash
    EmitInput | InCharLiteral,            // Star
    EmitInput | InCharLiteral,            // DoubleQuote
    EmitInput | InCode,                   // SingleQuote
    EmitInput | CharLiteralEscape,        // Backslash
    EmitInput | InCharLiteral,            // OtherByte
    Finished,                             // EndOfInput
    // InBlockComment
    InBlockComment,                       // LineEnd
    InBlockComment,                       // Blank
    InBlockComment,                       // Slash
    BlockCommentStar,                     // Star
    InBlockComment,                       // DoubleQuote
    InBlockComment,                       // SingleQuote
    InBlockComment,                       // Backslash
    InBlockComment,                       // OtherByte
    Finished,                             // EndOfInput
    // InLineCommentAfterSpace
    InCodeAfterSpace,                     // LineEnd
    InLineCommentAfterSpace,              // Blank
    InLineCommentAfterSpace,              // Slash
    InLineCommentAfterSpace,              // Star
    InLineCommentAfterSpace,              // DoubleQuote
    InLineCommentAfterSpace,              // SingleQuote
    InLineCommentAfterSpace,              // Backslash
    InLineCommentAfterSpace,              // OtherByte
    Finished,                             // EndOfInput
    // InLineComment
    EmitSpace | InCodeAfterSpace,         // LineEnd
    InLineComment,                        // Blank
    InLineComment,                        // Slash
    InLineComment,                        // Star
    InLineComment,                        // DoubleQuote
    InLineComment,                        // SingleQuote
    InLineComment,                        // Backslash
    InLineComment,                        // OtherByte
    Finished,                             // EndOfInput
    // InCodeAfterSpace
    InCodeAfterSpace,                     // LineEnd
    InCodeAfterSpace,                     // Blank
    SlashHeldAfterSpace,                  // Slash
    EmitInput | InCode,                   // Star
    EmitInput | InString,                 // DoubleQuote
    EmitInput | InCharLiteral,            // SingleQuote
    BackslashHeldAfterSpace,              // Backslash
    EmitInput | InCode,                   // OtherByte
    Finished,                             // EndOfInput
    // SlashHeldAfterSpace
    EmitSlash | EmitSpace | InCodeAfterSpace,// LineEnd
    EmitSlash | EmitSpace | InCodeAfterSpace,// Blank
    InLineCommentAfterSpace,              // Slash
    InBlockCommentAfterSpace,             // Star
    EmitSlash | InString,                 // DoubleQuote
    EmitSlash | InCharLiteral,            // SingleQuote
    EmitSlash | EmitInput | AfterSlashBackslash,// Backslash
    EmitSlash | InCode,                   // OtherByte
    EmitSlash | Finished,                 // EndOfInput
    // SlashHeld
    EmitSlash | EmitSpace | InCodeAfterSpace,// LineEnd
    EmitSlash | EmitSpace | InCodeAfterSpace,// Blank
    InLineComment,                        // Slash
    InBlockComment,                       // Star
    EmitSlash | InString,                 // DoubleQuote
    EmitSlash | InCharLiteral,            // SingleQuote
    EmitSlash | EmitInput | AfterSlashBackslash,// Backslash
    EmitSlash | InCode,                   // OtherByte
    EmitSlash | Finished,                 // EndOfInput
    // BlockCommentStar
    InBlockComment,                       // LineEnd
    InBlockComment,                       // Blank
    InCode,                               // Slash
    InBlockComment,                       // Star
    InBlockComment,                       // DoubleQuote
    InBlockComment,                       // SingleQuote
    InBlockComment,                       // Backslash
    InBlockComment,                       // OtherByte
    Finished,                             // EndOfInput
    // AfterSlashBackslash
    EmitInput | InCode,                   // LineEnd
    EmitInput | InCode,                   // Blank
    EmitInput | InCode,                   // Slash
    EmitInput | InCode,                   // Star
    EmitInput | InCode,                   // DoubleQuote
    EmitInput | InCode,                   // SingleQuote
    EmitInput | InCode,                   // Backslash
    EmitInput | InCode,                   // OtherByte
    Finished,                             // EndOfInput
    // StringEscape
    EmitInput | InString,                 // LineEnd
    EmitInput | InString,                 // Blank
    EmitInput | InString,                 // Slash
    EmitInput | InString,                 // Star
    EmitInput | InString,                 // DoubleQuote
    EmitInput | InString,                 // SingleQuote
    EmitInput | InString,                 // Backslash
    EmitInput | InString,                 // OtherByte
    Finished,                             // EndOfInput
    // CharLiteralEscape
    EmitInput | InCharLiteral,            // LineEnd
    EmitInput | InCharLiteral,            // Blank
    EmitInput | InCharLiteral,            // Slash
    EmitInput | InCharLiteral,            // Star
    EmitInput | InCharLiteral,            // DoubleQuote
    EmitInput | InCharLiteral,            // SingleQuote
    EmitInput | InCharLiteral,            // Backslash
    EmitInput | InCharLiteral,            // OtherByte
    Finished,                             // EndOfInput
    // BackslashHeldAfterSpace
    InCodeAfterSpace,                     // LineEnd
    EmitBackslash | InCode,               // Blank
    EmitBackslash | InCode,               // Slash
    EmitBackslash | InCode,               // Star
    EmitBackslash | InCode,               // DoubleQuote
    EmitBackslash | InCode,               // SingleQuote
    EmitBackslash | InCode,               // Backslash
    EmitBackslash | InCode,               // OtherByte
    Finished,                             // EndOfInput
    // BackslashHeld
    EmitSpace | InCodeAfterSpace,         // LineEnd
    EmitBackslash | InCode,               // Blank
    EmitBackslash | InCode,               // Slash
    EmitBackslash | InCode,               // Star
    EmitBackslash | InCode,               // DoubleQuote
    EmitBackslash | InCode,               // SingleQuote
    EmitBackslash | InCode,               // Backslash
    EmitBackslash | InCode,               // OtherByte
    Finished,                             // EndOfInput
    // InBlockCommentAfterSpace
    InBlockCommentAfterSpace,             // LineEnd
    InBlockCommentAfterSpace,             // Blank
    InBlockCommentAfterSpace,             // Slash
    BlockCommentStarAfterSpace,           // Star
    InBlockCommentAfterSpace,             // DoubleQuote
    InBlockCommentAfterSpace,             // SingleQuote
    InBlockCommentAfterSpace,             // Backslash
    InBlockCommentAfterSpace,             // OtherByte
    Finished,                             // EndOfInput
    // BlockCommentStarAfterSpace
    InBlockCommentAfterSpace,             // LineEnd
    InBlockCommentAfterSpace,             // Blank
    InCodeAfterSpace,                     // Slash
    InBlockCommentAfterSpace,             // Star
    InBlockCommentAfterSpace,             // DoubleQuote
    InBlockCommentAfterSpace,             // SingleQuote
    InBlockCommentAfterSpace,             // Backslash
    InBlockCommentAfterSpace,             // OtherByte
    Finished,                             // EndOfInput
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
