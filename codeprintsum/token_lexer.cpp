// SPDX-License-Identifier: MIT
#include "token_lexer.h"

#include "punctuators.h"

#include <cassert>
#include <cstring>
#include <string_view>

namespace codeprintsum {
namespace {

constexpr int kEnd = -1;  // the end of the text, stepped like a byte

// Byte classes, as bits: a byte may be in several.
enum ByteClass : std::uint8_t {
    Blank = 1,      // space, tab, vertical tab, form feed
    LineEnd = 2,    // line feed, carriage return
    WordStart = 4,  // letters, _, $, and every byte above 0x7F
    WordPart = 8,   // WordStart and digits
    Digit = 16,
    HexDigit = 32,
};

constexpr std::uint8_t ClassOf(int c) {
    std::uint8_t classes = 0;
    if (c == ' ' || c == '\t' || c == '\v' || c == '\f')
        classes |= Blank;
    if (c == '\n' || c == '\r')
        classes |= LineEnd;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80)
        classes |= WordStart | WordPart;
    if (c >= '0' && c <= '9')
        classes |= Digit | WordPart | HexDigit;
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
        classes |= HexDigit;
    return classes;
}

struct ByteClasses {
    std::uint8_t of[256] = {};
};

constexpr ByteClasses BuildByteClasses() {
    ByteClasses table;
    for (int c = 0; c < 256; c++)
        table.of[c] = ClassOf(c);
    return table;
}

constexpr ByteClasses kClasses = BuildByteClasses();
static_assert(kClasses.of['\f'] == Blank && kClasses.of['\r'] == LineEnd, "blanks and line ends");
static_assert(kClasses.of[0xC3] == (WordStart | WordPart) && kClasses.of['$'] == (WordStart | WordPart), "words");
static_assert(kClasses.of['7'] == (Digit | WordPart | HexDigit) && kClasses.of['e'] & HexDigit, "digits");

bool Is(int c, ByteClass which) { return c >= 0 && (kClasses.of[c] & which) != 0; }
bool IsOctal(int c) { return c >= '0' && c <= '7'; }
bool IsAsciiWordPart(int c) { return c < 0x80 && Is(c, WordPart); }

// Suffixes that a string literal takes besides those that start with _:
// the standard library's, which no blank may separate from it.
constexpr std::string_view kStandardSuffixes[] = {"h", "min", "s", "ms", "us", "ns",
                                                  "il", "i", "if", "d", "y", "sv"};
constexpr std::size_t kLongestStandardSuffix = 3;

// The prefixes of string literals (R among them for raw strings) and of
// character literals.
constexpr std::string_view kStringPrefixes[] = {"L", "u", "U", "u8", "R", "LR", "uR", "UR", "u8R"};
constexpr std::string_view kCharPrefixes[] = {"L", "u", "U", "u8"};
constexpr std::size_t kLongestPrefix = 3;

// A raw string's delimiter: at most 16 bytes.
constexpr std::size_t kLongestDelimiter = 16;

// Blanks that a compiler forgives between a backslash and the line end of
// a splice; more, and they are taken for no splice.
constexpr std::size_t kMostHeldBlanks = 8;

struct Out {
    unsigned char *at;
};

void Put(Out &o, int c) { *o.at++ = static_cast<unsigned char>(c); }

void PutBytes(Out &o, const unsigned char *bytes, std::size_t n) {
    std::memcpy(o.at, bytes, n);
    o.at += n;
}

std::string_view Pending(const TokenLexer &s) {
    return {reinterpret_cast<const char *>(s.pending), s.pendingLength};
}

template <std::size_t N> bool IsOneOf(std::string_view word, const std::string_view (&list)[N]) {
    for (std::string_view entry : list)
        if (word == entry)
            return true;
    return false;
}

// Whether `word` starts some prefix of a literal.
bool MayPrefixALiteral(std::string_view word) {
    for (std::string_view prefix : kStringPrefixes)
        if (prefix.substr(0, word.size()) == word)
            return true;
    return false;
}

void Step(TokenLexer &s, int c, Out &o);

void StepAll(TokenLexer &s, std::string_view bytes, Out &o) {
    for (char b : bytes)
        Step(s, static_cast<unsigned char>(b), o);
}

// ---- Tokens and what separates them ------------------------------------

void EndToken(TokenLexer &s, bool identifier) {
    s.separatorDue = true;
    s.lastWasIdentifier = identifier;
    if (s.inDirective && s.directiveTokens < 255)
        s.directiveTokens++;
}

// Writes the closing quote of the open string literal.
void CloseRun(TokenLexer &s, Out &o) {
    Put(o, '"');
    s.runOpen = false;
    EndToken(s, false);
}

// Whether a ( is the one that makes a macro function-like: straight after
// the name in #define.
bool OpensMacroParameters(const TokenLexer &s) {
    return s.inDirective && s.directive == Directive::Define && s.directiveTokens == 3 && s.lastWasIdentifier &&
           !s.blankBefore;
}

// Starts a token: closes an open string literal, and writes the separator
// from the token before: a line end, or a blank in a directive.
void BeginToken(TokenLexer &s, Out &o, bool glued = false) {
    if (s.runOpen)
        CloseRun(s, o);
    if (s.separatorDue && !glued)
        Put(o, s.inDirective ? ' ' : '\n');
    s.separatorDue = false;
    s.blankBefore = false;
    s.atLineStart = false;
}

void PutToken(TokenLexer &s, Out &o, std::string_view spelling, bool glued = false) {
    BeginToken(s, o, glued);
    PutBytes(o, reinterpret_cast<const unsigned char *>(spelling.data()), spelling.size());
    EndToken(s, false);
}

void EndLine(TokenLexer &s, Out &o) {
    if (s.inDirective) {
        if (s.runOpen)
            CloseRun(s, o);
        Put(o, '\n');
        s.separatorDue = false;
        s.inDirective = false;
    }
    s.atLineStart = true;
    s.blankBefore = true;
}

void PutPunctuator(TokenLexer &s, Out &o, std::string_view spelling) {
    if (s.atLineStart && (spelling == "#" || spelling == "%:")) {
        BeginToken(s, o);
        s.inDirective = true;
        s.directive = Directive::Other;
        s.directiveTokens = 0;
        PutBytes(o, reinterpret_cast<const unsigned char *>(spelling.data()), spelling.size());
        EndToken(s, false);
    } else if (spelling == ">>") {
        PutToken(s, o, ">");
        PutToken(s, o, ">");
    } else {
        PutToken(s, o, spelling, spelling == "(" && OpensMacroParameters(s));
    }
}

// ---- Words: identifiers, and the prefixes and suffixes of literals -----

void NoteDirectiveName(TokenLexer &s, std::string_view word) {
    if (word == "define")
        s.directive = Directive::Define;
    else if (word == "include" || word == "include_next" || word == "import")
        s.directive = Directive::Include;
}

// Writes a held word as an identifier that goes on.
void ReleaseWord(TokenLexer &s, Out &o) {
    BeginToken(s, o);
    PutBytes(o, s.pending, s.pendingLength);
    s.pendingLength = 0;
    s.scan = Scan::Identifier;
}

bool NamesTheDirective(const TokenLexer &s) { return s.inDirective && s.directiveTokens == 1; }

void StartString(TokenLexer &s, Out &o) {
    const std::string_view prefix = Pending(s);
    s.pendingLength = 0;
    if (!prefix.empty() && prefix.back() == 'R') {
        BeginToken(s, o);
        PutBytes(o, reinterpret_cast<const unsigned char *>(prefix.data()), prefix.size());
        Put(o, '"');
        s.scan = Scan::RawDelimiter;
        return;
    }
    s.scan = Scan::String;
    if (s.runOpen && prefix == std::string_view(reinterpret_cast<const char *>(s.runPrefix), s.runPrefixLength)) {
        s.joinEscape = s.openEscape;
        return;
    }
    BeginToken(s, o);
    PutBytes(o, reinterpret_cast<const unsigned char *>(prefix.data()), prefix.size());
    Put(o, '"');
    s.runOpen = true;
    s.runPrefixLength = static_cast<std::uint8_t>(prefix.size());
    std::memcpy(s.runPrefix, prefix.data(), prefix.size());
    s.joinEscape = OpenEscape::None;
}

void StartChar(TokenLexer &s, Out &o) {
    BeginToken(s, o);
    PutBytes(o, s.pending, s.pendingLength);
    s.pendingLength = 0;
    Put(o, '\'');
    s.scan = Scan::Char;
}

void StartWord(TokenLexer &s, int c, Out &o) {
    s.pending[0] = static_cast<unsigned char>(c);
    s.pendingLength = 1;
    if (MayPrefixALiteral(Pending(s)) || NamesTheDirective(s)) {
        s.scan = Scan::HeldWord;
    } else {
        ReleaseWord(s, o);
    }
}

void StepHeldWord(TokenLexer &s, int c, Out &o) {
    const std::string_view word = Pending(s);
    if (c == '"' && IsOneOf(word, kStringPrefixes))
        return StartString(s, o);
    if (c == '\'' && IsOneOf(word, kCharPrefixes))
        return StartChar(s, o);
    if (Is(c, WordPart)) {
        if (s.pendingLength == sizeof s.pending) {
            ReleaseWord(s, o);
            Put(o, c);
            return;
        }
        s.pending[s.pendingLength++] = static_cast<unsigned char>(c);
        if (!MayPrefixALiteral(Pending(s)) && !NamesTheDirective(s))
            ReleaseWord(s, o);
        return;
    }
    if (NamesTheDirective(s))
        NoteDirectiveName(s, word);
    ReleaseWord(s, o);
    Step(s, c, o);
}

void StepIdentifier(TokenLexer &s, int c, Out &o) {
    if (Is(c, WordPart)) {
        Put(o, c);
    } else if (c == '\\') {
        s.scan = Scan::Backslash;
        s.backslashInIdentifier = true;
    } else {
        EndToken(s, true);
        s.scan = Scan::Between;
        Step(s, c, o);
    }
}

// A backslash outside literals: with u or U after it, a character named by
// its code in an identifier; else a token of its own.
void StepBackslash(TokenLexer &s, int c, Out &o) {
    const bool inIdentifier = s.backslashInIdentifier;
    s.backslashInIdentifier = false;
    if (c == 'u' || c == 'U') {
        if (!inIdentifier)
            BeginToken(s, o);
        Put(o, '\\');
        Put(o, c);
        s.scan = Scan::Identifier;
        return;
    }
    if (inIdentifier)
        EndToken(s, true);
    PutToken(s, o, "\\");
    s.scan = Scan::Between;
    Step(s, c, o);
}

// ---- Numbers ------------------------------------------------------------

void StepNumber(TokenLexer &s, int c, Out &o) {
    const int last = s.lastNumberByte;
    if (Is(c, WordPart) || c == '.' ||
        ((c == '+' || c == '-') && (last == 'e' || last == 'E' || last == 'p' || last == 'P'))) {
        Put(o, c);
        s.lastNumberByte = static_cast<unsigned char>(c);
    } else if (c == '\'') {
        s.scan = Scan::NumberQuote;
    } else {
        EndToken(s, false);
        s.scan = Scan::Between;
        Step(s, c, o);
    }
}

void StepNumberQuote(TokenLexer &s, int c, Out &o) {
    if (Is(c, WordPart)) {
        Put(o, '\'');
        Put(o, c);
        s.lastNumberByte = static_cast<unsigned char>(c);
        s.scan = Scan::Number;
        return;
    }
    EndToken(s, false);
    s.scan = Scan::Between;
    Step(s, '\'', o);
    Step(s, c, o);
}

// ---- Punctuators --------------------------------------------------------

// Writes the longest punctuator that the held bytes start with, and steps
// the rest of them again, then c.
void SettlePunctuator(TokenLexer &s, int c, Out &o) {
    unsigned char bytes[kLongestPunctuator];
    const std::size_t n = s.pendingLength;
    std::memcpy(bytes, s.pending, n);
    std::size_t longest = 1;
    int node = 0;
    for (std::size_t i = 0; i < n; i++) {
        node = kPunctuatorTrie.next[node][bytes[i]];
        if (kPunctuatorTrie.isPunctuator[node])
            longest = i + 1;
    }
    s.pendingLength = 0;
    s.scan = Scan::Between;
    PutPunctuator(s, o, {reinterpret_cast<const char *>(bytes), longest});
    StepAll(s, {reinterpret_cast<const char *>(bytes + longest), n - longest}, o);
    Step(s, c, o);
}

// <: waits for the byte after it too: <:: is no punctuator, but decides
// how <: is taken.
constexpr int kLessColonNode = PunctuatorNode("<:");

bool MayGrow(int node) { return kPunctuatorTrie.hasNext[node] || node == kLessColonNode; }

void StartPunctuator(TokenLexer &s, int node, int c, Out &o) {
    s.pending[0] = static_cast<unsigned char>(c);
    s.pendingLength = 1;
    s.punctuatorNode = static_cast<std::uint8_t>(node);
    s.scan = Scan::Punctuator;
    if (!MayGrow(node))
        SettlePunctuator(s, kEnd, o);
}

void StepPunctuator(TokenLexer &s, int c, Out &o) {
    const std::string_view sofar = Pending(s);
    if (sofar == "/" && (c == '/' || c == '*')) {
        s.pendingLength = 0;
        s.blankBefore = true;
        s.scan = c == '/' ? Scan::LineComment : Scan::BlockComment;
        return;
    }
    if (sofar == "." && Is(c, Digit)) {
        s.pendingLength = 0;
        BeginToken(s, o);
        Put(o, '.');
        Put(o, c);
        s.lastNumberByte = static_cast<unsigned char>(c);
        s.scan = Scan::Number;
        return;
    }
    if (s.punctuatorNode == kLessColonNode && c == ':') {
        s.scan = Scan::LessColonColon;
        return;
    }
    const int next = c == kEnd ? 0 : kPunctuatorTrie.next[s.punctuatorNode][c];
    if (next == 0)
        return SettlePunctuator(s, c, o);
    s.pending[s.pendingLength++] = static_cast<unsigned char>(c);
    s.punctuatorNode = static_cast<std::uint8_t>(next);
    if (!MayGrow(next))
        SettlePunctuator(s, kEnd, o);
}

// <:: is < then :: unless : or > follows, which makes it <: then :: or :>.
void StepLessColonColon(TokenLexer &s, int c, Out &o) {
    s.pendingLength = 0;
    s.scan = Scan::Between;
    if (c == ':' || c == '>') {
        PutPunctuator(s, o, "<:");
        Step(s, ':', o);
    } else {
        PutPunctuator(s, o, "<");
        Step(s, ':', o);
        Step(s, ':', o);
    }
    Step(s, c, o);
}

// ---- Literals -----------------------------------------------------------

void StepString(TokenLexer &s, int c, Out &o) {
    if (c == kEnd) {
        s.runOpen = false;
        EndToken(s, false);
        s.scan = Scan::Between;
        return;
    }
    if (c == '"') {
        s.openEscape = s.joinEscape;
        s.scan = Scan::AfterString;
        return;
    }
    // The first byte of a joined literal: an escape at the end of the one
    // before would run on into a digit.
    if ((s.joinEscape == OpenEscape::Hex && Is(c, HexDigit)) || (s.joinEscape == OpenEscape::Octal && IsOctal(c))) {
        Put(o, '"');
        Put(o, '"');
    }
    s.joinEscape = OpenEscape::None;
    Put(o, c);
    if (c == '\\')
        s.scan = Scan::StringEscape;
}

void StepStringEscape(TokenLexer &s, int c, Out &o) {
    if (c == kEnd)
        return StepString(s, c, o);
    Put(o, c);
    if (c == 'x') {
        s.scan = Scan::StringHex;
    } else if (IsOctal(c)) {
        s.octalDigits = 1;
        s.scan = Scan::StringOctal;
    } else {
        s.scan = Scan::String;
    }
}

// In an escape that a digit would extend: at the closing quote, the next
// literal's first byte is to be checked.
void StepOpenEscape(TokenLexer &s, int c, Out &o, OpenEscape open) {
    if (c == '"') {
        s.openEscape = open;
        s.joinEscape = OpenEscape::None;
        s.scan = Scan::AfterString;
        return;
    }
    s.scan = Scan::String;
    StepString(s, c, o);
}

void StepStringHex(TokenLexer &s, int c, Out &o) {
    if (Is(c, HexDigit))
        Put(o, c);
    else
        StepOpenEscape(s, c, o, OpenEscape::Hex);
}

void StepStringOctal(TokenLexer &s, int c, Out &o) {
    if (IsOctal(c)) {
        Put(o, c);
        if (++s.octalDigits == 3)
            s.scan = Scan::String;
    } else {
        StepOpenEscape(s, c, o, OpenEscape::Octal);
    }
}

void StepAfterString(TokenLexer &s, int c, Out &o) {
    if (c == '_') {
        // A suffix of the literal's own, which ends with it.
        Put(o, '"');
        s.runOpen = false;
        Put(o, c);
        s.scan = Scan::Identifier;
    } else if (c >= 0 && c < 0x80 && Is(c, WordStart)) {
        s.pending[0] = static_cast<unsigned char>(c);
        s.pendingLength = 1;
        s.scan = Scan::StringSuffix;
    } else {
        s.scan = Scan::Between;
        Step(s, c, o);
    }
}

// A word straight after a string literal is its suffix where it is a
// standard one; else a token of its own.
void StepStringSuffix(TokenLexer &s, int c, Out &o) {
    if (IsAsciiWordPart(c) && s.pendingLength < kLongestStandardSuffix) {
        s.pending[s.pendingLength++] = static_cast<unsigned char>(c);
        return;
    }
    unsigned char word[kLongestStandardSuffix];
    const std::size_t n = s.pendingLength;
    std::memcpy(word, s.pending, n);
    s.pendingLength = 0;
    s.scan = Scan::Between;
    const std::string_view suffix(reinterpret_cast<const char *>(word), n);
    if (!IsAsciiWordPart(c) && IsOneOf(suffix, kStandardSuffixes)) {
        CloseRun(s, o);
        PutBytes(o, word, n);
    } else {
        StepAll(s, suffix, o);
    }
    Step(s, c, o);
}

void StepChar(TokenLexer &s, int c, Out &o) {
    if (c == kEnd) {
        EndToken(s, false);
        s.scan = Scan::Between;
        return;
    }
    Put(o, c);
    if (c == '\\')
        s.scan = Scan::CharEscape;
    else if (c == '\'')
        s.scan = Scan::AfterChar;
}

void StepCharEscape(TokenLexer &s, int c, Out &o) {
    if (c == kEnd)
        return StepChar(s, c, o);
    Put(o, c);
    s.scan = Scan::Char;
}

void StepAfterChar(TokenLexer &s, int c, Out &o) {
    if (c == '_') {
        Put(o, c);
        s.scan = Scan::Identifier;
        return;
    }
    EndToken(s, false);
    s.scan = Scan::Between;
    Step(s, c, o);
}

bool MayDelimit(int c) {
    return c > ' ' && c < 0x7F && c != '(' && c != ')' && c != '\\';
}

void StepRawDelimiter(TokenLexer &s, int c, Out &o) {
    if (c == '(') {
        Put(o, c);
        s.scan = Scan::RawBody;
    } else if (MayDelimit(c) && s.pendingLength < kLongestDelimiter) {
        Put(o, c);
        s.pending[s.pendingLength++] = static_cast<unsigned char>(c);
    } else {
        // No raw string after all: what was read of it is a token.
        s.pendingLength = 0;
        EndToken(s, false);
        s.scan = Scan::Between;
        Step(s, c, o);
    }
}

void EndRawString(TokenLexer &s) {
    s.pendingLength = 0;
    EndToken(s, false);
    s.scan = Scan::Between;
}

void StepRawBody(TokenLexer &s, int c, Out &o) {
    if (c == kEnd)
        return EndRawString(s);
    Put(o, c);
    if (c == ')') {
        s.rawMatched = 0;
        s.scan = Scan::RawClosing;
    }
}

void StepRawClosing(TokenLexer &s, int c, Out &o) {
    if (c == kEnd)
        return EndRawString(s);
    Put(o, c);
    if (s.rawMatched < s.pendingLength && c == s.pending[s.rawMatched]) {
        s.rawMatched++;
    } else if (s.rawMatched == s.pendingLength && c == '"') {
        EndRawString(s);
    } else if (c == ')') {
        s.rawMatched = 0;
    } else {
        s.scan = Scan::RawBody;
    }
}

void StepHeaderName(TokenLexer &s, int c, Out &o) {
    if (c == kEnd || Is(c, LineEnd)) {
        EndToken(s, false);
        s.scan = Scan::Between;
        Step(s, c, o);
        return;
    }
    Put(o, c);
    if (c == '>') {
        EndToken(s, false);
        s.scan = Scan::Between;
    }
}

// ---- Comments -----------------------------------------------------------

void StepLineComment(TokenLexer &s, int c, Out &o) {
    if (c == kEnd || Is(c, LineEnd)) {
        s.scan = Scan::Between;
        Step(s, c, o);
    }
}

void StepBlockComment(TokenLexer &s, int c) {
    if (c == '*')
        s.scan = Scan::BlockCommentStar;
    else if (c == kEnd)
        s.scan = Scan::Between;
}

void StepBlockCommentStar(TokenLexer &s, int c) {
    if (c == '/' || c == kEnd)
        s.scan = Scan::Between;
    else if (c != '*')
        s.scan = Scan::BlockComment;
}

// ---- Between tokens -----------------------------------------------------

bool ExpectsHeaderName(const TokenLexer &s) {
    return s.inDirective && s.directive == Directive::Include && s.directiveTokens == 2;
}

void StepBetween(TokenLexer &s, int c, Out &o) {
    if (c == kEnd)
        return;
    if (Is(c, Blank)) {
        s.blankBefore = true;
    } else if (Is(c, LineEnd)) {
        EndLine(s, o);
    } else if (Is(c, WordStart)) {
        StartWord(s, c, o);
    } else if (Is(c, Digit)) {
        BeginToken(s, o);
        Put(o, c);
        s.lastNumberByte = static_cast<unsigned char>(c);
        s.scan = Scan::Number;
    } else if (c == '"') {
        StartString(s, o);
    } else if (c == '\'') {
        StartChar(s, o);
    } else if (c == '\\') {
        s.scan = Scan::Backslash;
    } else if (c == '<' && ExpectsHeaderName(s)) {
        BeginToken(s, o);
        Put(o, c);
        s.scan = Scan::HeaderName;
    } else if (const int node = kPunctuatorTrie.next[0][c]; node != 0) {
        StartPunctuator(s, node, c, o);
    } else {
        const char byte = static_cast<char>(c);
        PutToken(s, o, {&byte, 1});
    }
}

void Step(TokenLexer &s, int c, Out &o) {
    switch (s.scan) {
    case Scan::Between: return StepBetween(s, c, o);
    case Scan::Identifier: return StepIdentifier(s, c, o);
    case Scan::HeldWord: return StepHeldWord(s, c, o);
    case Scan::Backslash: return StepBackslash(s, c, o);
    case Scan::Number: return StepNumber(s, c, o);
    case Scan::NumberQuote: return StepNumberQuote(s, c, o);
    case Scan::Punctuator: return StepPunctuator(s, c, o);
    case Scan::LessColonColon: return StepLessColonColon(s, c, o);
    case Scan::LineComment: return StepLineComment(s, c, o);
    case Scan::BlockComment: return StepBlockComment(s, c);
    case Scan::BlockCommentStar: return StepBlockCommentStar(s, c);
    case Scan::String: return StepString(s, c, o);
    case Scan::StringEscape: return StepStringEscape(s, c, o);
    case Scan::StringHex: return StepStringHex(s, c, o);
    case Scan::StringOctal: return StepStringOctal(s, c, o);
    case Scan::AfterString: return StepAfterString(s, c, o);
    case Scan::StringSuffix: return StepStringSuffix(s, c, o);
    case Scan::Char: return StepChar(s, c, o);
    case Scan::CharEscape: return StepCharEscape(s, c, o);
    case Scan::AfterChar: return StepAfterChar(s, c, o);
    case Scan::RawDelimiter: return StepRawDelimiter(s, c, o);
    case Scan::RawBody: return StepRawBody(s, c, o);
    case Scan::RawClosing: return StepRawClosing(s, c, o);
    case Scan::HeaderName: return StepHeaderName(s, c, o);
    }
}

// ---- Line splices -------------------------------------------------------

bool InRawString(const TokenLexer &s) {
    return s.scan == Scan::RawDelimiter || s.scan == Scan::RawBody || s.scan == Scan::RawClosing;
}

// Steps the held backslash and blanks: no line end followed them.
void ReleaseHeld(TokenLexer &s, Out &o) {
    unsigned char held[sizeof s.held];
    const std::size_t n = s.heldLength;
    std::memcpy(held, s.held, n);
    s.heldLength = 0;
    for (std::size_t i = 0; i < n; i++)
        Step(s, held[i], o);
}

// Passes one byte of the text through the splices to the lexer.
void Feed(TokenLexer &s, unsigned char c, Out &o) {
    if (s.spliceEndsAtLineFeed) {
        s.spliceEndsAtLineFeed = false;
        if (c == '\n')
            return;
    }
    if (s.heldLength != 0) {
        if (c == '\n' || c == '\r') {
            s.heldLength = 0;
            s.spliceEndsAtLineFeed = c == '\r';
            return;
        }
        if (Is(c, Blank) && s.heldLength <= kMostHeldBlanks) {
            s.held[s.heldLength++] = c;
            return;
        }
        ReleaseHeld(s, o);
    }
    if (c == '\\' && !InRawString(s)) {
        s.held[0] = c;
        s.heldLength = 1;
        return;
    }
    Step(s, c, o);
}

// ---- Runs of bytes that need no step each --------------------------------

template <typename Keep> const unsigned char *Span(const unsigned char *p, const unsigned char *end, Keep keep) {
    while (p < end && keep(*p))
        p++;
    return p;
}

// Takes the bytes at p that leave the lexer where it is, and returns where
// they end.
const unsigned char *TakeRun(TokenLexer &s, const unsigned char *p, const unsigned char *end, Out &o) {
    const unsigned char *q = p;
    bool copy = true;
    switch (s.scan) {
    case Scan::Between:
        q = Span(p, end, [](unsigned char c) { return (kClasses.of[c] & Blank) != 0; });
        if (q != p)
            s.blankBefore = true;
        copy = false;
        break;
    case Scan::Identifier: q = Span(p, end, [](unsigned char c) { return (kClasses.of[c] & WordPart) != 0; }); break;
    case Scan::Number:
        q = Span(p, end, [](unsigned char c) { return c == '.' || (kClasses.of[c] & WordPart) != 0; });
        if (q != p)
            s.lastNumberByte = q[-1];
        break;
    case Scan::String:
        if (s.joinEscape == OpenEscape::None)
            q = Span(p, end, [](unsigned char c) { return c != '"' && c != '\\'; });
        break;
    case Scan::Char: q = Span(p, end, [](unsigned char c) { return c != '\'' && c != '\\'; }); break;
    case Scan::RawBody: q = Span(p, end, [](unsigned char c) { return c != ')'; }); break;
    case Scan::BlockComment:
        q = Span(p, end, [](unsigned char c) { return c != '*'; });
        copy = false;
        break;
    case Scan::LineComment:
        q = Span(p, end, [](unsigned char c) { return c != '\\' && (kClasses.of[c] & LineEnd) == 0; });
        copy = false;
        break;
    default: break;
    }
    if (copy)
        PutBytes(o, p, static_cast<std::size_t>(q - p));
    return q;
}

} // namespace

unsigned char *NormalizeTokens(TokenLexer &s, const unsigned char *in, std::size_t n, unsigned char *out) {
    Out o{out};
    const unsigned char *p = in;
    const unsigned char *const end = in + n;
    while (p < end) {
        if (s.heldLength == 0 && !s.spliceEndsAtLineFeed) {
            p = TakeRun(s, p, end, o);
            if (p == end)
                break;
        }
        Feed(s, *p++, o);
    }
    assert(static_cast<std::size_t>(o.at - out) <= TokenTextCapacity(n));
    return o.at;
}

unsigned char *FinishTokens(TokenLexer &s, unsigned char *out) {
    Out o{out};
    s.spliceEndsAtLineFeed = false;
    ReleaseHeld(s, o);
    // Every state settles at the end, and steps the end on to Between.
    while (s.scan != Scan::Between)
        Step(s, kEnd, o);
    if (s.runOpen)
        CloseRun(s, o);
    if (s.separatorDue)
        Put(o, '\n');
    s = TokenLexer{};
    return o.at;
}

} // namespace codeprintsum
