// codeprint: prints the MD5 fingerprint of a C-like source text read on
// standard input, after normalizing it so that comments, the layout of white
// space and line continuations do not change the fingerprint.
//
// The normalization is a finite automaton held as data: GetCharCode sorts
// each input value into a character class, and `table` gives, for the current
// state and that class, which bytes to write and the next state.
#include "md5.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    InCode,
    InString,
    InCharLiteral,
    InBlockComment,
    InLineCommentAfterSpace,
    InLineComment,
    InCodeAfterSpace,
    SlashHeldAfterSpace,
    SlashHeld,
    BlockCommentStar,
    AfterSlashBackslash,
    StringEscape,
    CharLiteralEscape,
    BackslashHeldAfterSpace,
    BackslashHeld,
    InBlockCommentAfterSpace,
    BlockCommentStarAfterSpace,
    StateCount,
    Finished = 255
};

// Bytes an entry writes, in this order when several are set.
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

// One row per state, one column per class. An entry is read as flags and a
// next state: 0x206 writes a space (EmitSpace) and goes to state 6
// (InCodeAfterSpace); 0x50A writes a slash, then the input byte, and goes to
// state 10 (AfterSlashBackslash). Entries that drop a byte after a held slash
// or backslash (0x400, 0x800, 0x401, 0x402) are deliberate: stored
// fingerprints depend on every entry.
constexpr std::int32_t table[StateCount * ClassCount] = {
    //  LineEnd Blank  Slash  Star   DQuote SQuote BSlash Other  EOF
    0x206, 0x206, 0x008, 0x100, 0x101, 0x102, 0x00E, 0x100, 0x0FF, // InCode
    0x101, 0x101, 0x101, 0x101, 0x100, 0x101, 0x10B, 0x101, 0x0FF, // InString
    0x102, 0x102, 0x102, 0x102, 0x102, 0x100, 0x10C, 0x102, 0x0FF, // InCharLiteral
    0x003, 0x003, 0x003, 0x009, 0x003, 0x003, 0x003, 0x003, 0x0FF, // InBlockComment
    0x006, 0x004, 0x004, 0x004, 0x004, 0x004, 0x004, 0x004, 0x0FF, // InLineCommentAfterSpace
    0x206, 0x005, 0x005, 0x005, 0x005, 0x005, 0x005, 0x005, 0x0FF, // InLineComment
    0x006, 0x006, 0x007, 0x100, 0x101, 0x102, 0x00D, 0x100, 0x0FF, // InCodeAfterSpace
    0x606, 0x606, 0x004, 0x00F, 0x401, 0x402, 0x50A, 0x400, 0x4FF, // SlashHeldAfterSpace
    0x606, 0x606, 0x005, 0x003, 0x401, 0x402, 0x50A, 0x400, 0x4FF, // SlashHeld
    0x003, 0x003, 0x000, 0x003, 0x003, 0x003, 0x003, 0x003, 0x0FF, // BlockCommentStar
    0x100, 0x100, 0x100, 0x100, 0x100, 0x100, 0x100, 0x100, 0x0FF, // AfterSlashBackslash
    0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x0FF, // StringEscape
    0x102, 0x102, 0x102, 0x102, 0x102, 0x102, 0x102, 0x102, 0x0FF, // CharLiteralEscape
    0x006, 0x800, 0x800, 0x800, 0x800, 0x800, 0x800, 0x800, 0x0FF, // BackslashHeldAfterSpace
    0x206, 0x800, 0x800, 0x800, 0x800, 0x800, 0x800, 0x800, 0x0FF, // BackslashHeld
    0x00F, 0x00F, 0x00F, 0x010, 0x00F, 0x00F, 0x00F, 0x00F, 0x0FF, // InBlockCommentAfterSpace
    0x00F, 0x00F, 0x006, 0x00F, 0x00F, 0x00F, 0x00F, 0x00F, 0x0FF, // BlockCommentStarAfterSpace
};

// The driver relies on these properties of the table: every run ends at the
// end of input and only there, and one step writes at most two bytes.
constexpr bool TableIsWellFormed() {
    for (int s = 0; s < StateCount; s++) {
        for (int k = 0; k < ClassCount; k++) {
            const std::int32_t e = table[s * ClassCount + k];
            const int next = e & NextStateMask;
            const int writes = !!(e & EmitBackslash) + !!(e & EmitSlash) +
                               !!(e & EmitSpace) + !!(e & EmitInput);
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
static_assert(TableIsWellFormed(), "transition table breaks the driver's assumptions");
static_assert(GetCharCode('\r') == LineEnd && GetCharCode('\t') == Blank &&
                  GetCharCode('\v') == OtherByte && GetCharCode(0) == OtherByte &&
                  GetCharCode(0xFF) == OtherByte && GetCharCode(EOF) == EndOfInput,
              "character classes");

namespace {

const char *programName = "codeprint";

[[noreturn]] void Fail(const char *what, int error) {
    std::fprintf(stderr, "%s: %s: %s\n", programName, what, std::strerror(error));
    std::exit(EXIT_FAILURE);
}

} // namespace

int main() {
    MD5_CTX context;
    unsigned char text[1024];
    unsigned char digest[16];
    int state = InCode;
    int fill = 0;

    MD5Init(&context);
    while (state != Finished) {
        const int c = std::getchar();
        const std::int32_t e = table[state * ClassCount + GetCharCode(c)];
        if (e & EmitBackslash) text[fill++] = '\\';
        if (e & EmitSlash) text[fill++] = '/';
        if (e & EmitSpace) text[fill++] = ' ';
        if (e & EmitInput) text[fill++] = static_cast<unsigned char>(c);
        state = e & NextStateMask;
        if (fill > 1020) {
            MD5Update(&context, text, static_cast<std::uint32_t>(fill));
            fill = 0;
        }
    }
    // A read error is no end of input: a fingerprint of part of the text
    // would be taken for the fingerprint of the whole.
    if (std::ferror(stdin))
        Fail("read error", errno);
    MD5Update(&context, text, static_cast<std::uint32_t>(fill));
    MD5Final(digest, &context);

    for (unsigned char byte : digest)
        std::printf("%02x", byte);
    std::putchar('\n');
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        Fail("write error", errno);
    return 0;
}
