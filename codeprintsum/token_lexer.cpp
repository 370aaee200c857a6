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
constexpr std::uint8_t ClassesOf(unsigned char c) { return kClasses.of[c]; }
static_assert(ClassesOf('\f') == Blank && ClassesOf('\r') == LineEnd, "blanks and line ends");
static_assert(ClassesOf(0xC3) == (WordStart | WordPart) && ClassesOf('$') == (WordStart | WordPart), "words");
static_assert(ClassesOf('7') == (Digit | WordPart | HexDigit) && (ClassesOf('e') & HexDigit), "digits");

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
    if (word[0] != 'L' && word[0] != 'u' && word[0] != 'U' && word[0] != 'R')
        return false;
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

// The punctuators that the lexer treats apart, by their nodes.
constexpr int kHashNode = PunctuatorNode("#");
constexpr int kDigraphHashNode = PunctuatorNode("%:");
constexpr int kShiftRightNode = PunctuatorNode(">>");
constexpr int kOpenParenthesisNode = PunctuatorNode("(");
constexpr int kLessNode = PunctuatorNode("<");
constexpr int kLessColonNode = PunctuatorNode("<:");
constexpr int kSlashNode = PunctuatorNode("/");
constexpr int kDotNode = PunctuatorNode(".");

// Writes the punctuator `spelling`, whose node is `node`.
void PutPunctuator(TokenLexer &s, Out &o, int node, std::string_view spelling) {
    if (s.atLineStart && (node == kHashNode || node == kDigraphHashNode)) {
        BeginToken(s, o);
        s.inDirective = true;
        s.directive = Directive::Other;
        s.directiveTokens = 0;
        PutBytes(o, reinterpret_cast<const unsigned char *>(spelling.data()), spelling.size());
        EndToken(s, false);
    } else if (node == kShiftRightNode) {
        PutToken(s, o, ">");
        PutToken(s, o, ">");
    } else {
        PutToken(s, o, spelling, node == kOpenParenthesisNode && OpensMacroParameters(s));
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
    int longestNode = 0;
    for (std::size_t i = 0, node = 0; i < n; i++) {
        node = kPunctuatorTrie.next[node][bytes[i]];
        if (kPunctuatorTrie.isPunctuator[node]) {
            longest = i + 1;
            longestNode = static_cast<int>(node);
        }
    }
    s.pendingLength = 0;
    s.scan = Scan::Between;
    PutPunctuator(s, o, longestNode, {reinterpret_cast<const char *>(bytes), longest});
    StepAll(s, {reinterpret_cast<const char *>(bytes + longest), n - longest}, o);
    Step(s, c, o);
}

// <: waits for the byte after it too: <:: is no punctuator, but decides
// how <: is taken.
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
    if (s.punctuatorNode == kSlashNode && (c == '/' || c == '*')) {
        s.pendingLength = 0;
        s.blankBefore = true;
        s.scan = c == '/' ? Scan::LineComment : Scan::BlockComment;
        return;
    }
    if (s.punctuatorNode == kDotNode && Is(c, Digit)) {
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
        PutPunctuator(s, o, kLessColonNode, "<:");
        Step(s, ':', o);
    } else {
        PutPunctuator(s, o, kLessNode, "<");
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

// Span, writing the bytes as it takes them. A token's bytes are few: one
// loop that copies as it looks guesses the end wrong once, where a span
// and then a copy would twice, and a copy loop that a compiler vectorizes
// costs more to set up than it saves. The output pointer is held apart,
// where no byte written can be taken to change it.
template <typename Keep>
const unsigned char *CopySpan(Out &o, const unsigned char *p, const unsigned char *end, Keep keep) {
    unsigned char *at = o.at;
    while (p < end && keep(*p))
        *at++ = *p++;
    o.at = at;
    return p;
}

// Skips a block comment's bytes up to its end, or up to a * whose next
// byte is not in sight or may start a splice.
const unsigned char *SkipBlockComment(TokenLexer &s, const unsigned char *p, const unsigned char *end) {
    for (;;) {
        const auto *star = static_cast<const unsigned char *>(std::memchr(p, '*', static_cast<std::size_t>(end - p)));
        if (star == nullptr)
            return end;
        if (star + 1 == end || star[1] == '\\')
            return star;
        if (star[1] == '/') {
            s.scan = Scan::Between;
            return star + 2;
        }
        p = star + 1;
    }
}

// The bytes of a line comment up to its line end or a backslash, which may
// splice the next line to it.
const unsigned char *SpanLineComment(const unsigned char *p, const unsigned char *end) {
    const unsigned char *q = static_cast<const unsigned char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    q = q != nullptr ? q : end;
    for (const int stop : {'\r', '\\'}) {
        const void *at = std::memchr(p, stop, static_cast<std::size_t>(q - p));
        if (at != nullptr)
            q = static_cast<const unsigned char *>(at);
    }
    return q;
}

struct PunctuatorAt {
    std::size_t length;  // of the longest punctuator
    int node;            // its node
    std::size_t walked;  // the bytes that some punctuator starts with
};

// The longest punctuator at p, where at least kLongestPunctuator bytes
// follow it and the first starts one.
PunctuatorAt LongestPunctuatorAt(const unsigned char *p) {
    int node = kPunctuatorTrie.next[0][p[0]];
    PunctuatorAt longest{1, node, 1};
    for (std::size_t i = 1; i < kLongestPunctuator; i++) {
        node = kPunctuatorTrie.next[node][p[i]];
        if (node == 0)
            break;
        longest.walked = i + 1;
        if (kPunctuatorTrie.isPunctuator[node]) {
            longest.length = i + 1;
            longest.node = node;
        }
    }
    return longest;
}

// The punctuators that TakePlainTokens leaves to the steps where what
// follows them says so: . may start a number, <: be < before ::, # start a
// directive, and >> is two tokens.
struct SpecialPunctuators {
    bool is[PunctuatorTrie::kMostNodes] = {};
};

constexpr SpecialPunctuators BuildSpecialPunctuators() {
    SpecialPunctuators special;
    for (const int node : {kDotNode, kLessColonNode, kHashNode, kDigraphHashNode, kShiftRightNode})
        special.is[node] = true;
    return special;
}

constexpr SpecialPunctuators kSpecialPunctuators = BuildSpecialPunctuators();

// Whether a punctuator at p needs the steps: a splice may lengthen it
// (where the bytes that a longer one starts with stop at a backslash), or
// it is a special one where the bytes around make it so.
bool NeedsSteps(bool atLineStart, const unsigned char *p, PunctuatorAt found) {
    if (p[found.walked] == '\\')
        return true;
    if (!kSpecialPunctuators.is[found.node])
        return false;
    if (found.node == kDotNode)
        return Is(p[1], Digit);
    if (found.node == kHashNode || found.node == kDigraphHashNode)
        return atLineStart;
    return true;
}

const unsigned char *SpanClass(const unsigned char *p, const unsigned char *end, std::uint8_t classes) {
    return Span(p, end, [classes](unsigned char c) { return (kClasses.of[c] & classes) != 0; });
}

bool IsExponent(unsigned char c) { return c == 'e' || c == 'E' || c == 'p' || c == 'P'; }

// What BeginToken and EndToken keep, held apart while TakePlainTokens
// runs, where no byte written can be taken to change it.
struct PlainTokens {
    unsigned char *at;
    bool separatorDue, atLineStart, blankBefore, lastWasIdentifier;
    std::uint8_t directiveTokens;
};

// With no string literal open, most tokens need no step a byte: blanks and
// line ends, words that prefix no literal, numbers, punctuators, and the
// start of a comment. Takes them, by the rules of the steps, and returns
// where the first byte that needs a step stands.
const unsigned char *TakePlainTokens(TokenLexer &s, const unsigned char *p, const unsigned char *end, Out &o) {
    PlainTokens t{o.at, s.separatorDue, s.atLineStart, s.blankBefore, s.lastWasIdentifier, s.directiveTokens};
    const bool inDirective = s.inDirective;
    const unsigned char separator = inDirective ? ' ' : '\n';
    // A line end ends a directive, which a step writes.
    const std::uint8_t blanks = inDirective ? Blank : Blank | LineEnd;
    const auto beginToken = [&](bool glued) {
        if (t.separatorDue && !glued)
            *t.at++ = separator;
        t.separatorDue = t.atLineStart = t.blankBefore = false;
    };
    const auto endToken = [&](bool identifier) {
        t.separatorDue = true;
        t.lastWasIdentifier = identifier;
        if (inDirective && t.directiveTokens < 255)
            t.directiveTokens++;
    };
    Scan scan = Scan::Between;
    PunctuatorAt directiveStart{0, 0, 0};
    while (p < end) {
        const unsigned char c = *p;
        const std::uint8_t classes = kClasses.of[c];
        if (classes & blanks) {
            std::uint8_t seen = 0;
            for (; p < end && (kClasses.of[*p] & blanks); p++)
                seen |= kClasses.of[*p];
            t.blankBefore = true;
            t.atLineStart = t.atLineStart || (seen & LineEnd) != 0;
        } else if (classes & WordStart) {
            const PlainTokens before = t;
            const unsigned char *const start = p;
            beginToken(false);
            // Copied as it is found: a word's end is hard to foresee, and
            // one loop guesses it wrong once, where two would twice.
            do
                *t.at++ = *p++;
            while (p < end && (kClasses.of[*p] & WordPart));
            const std::string_view word(reinterpret_cast<const char *>(start), static_cast<std::size_t>(p - start));
            // A word whose end is not in sight yet is taken back, and so is
            // one that may prefix a literal or name a directive, with a
            // quote or a splice after it.
            const bool quoteOrSplice = p != end && (*p == '"' || *p == '\'' || *p == '\\');
            if (p == end || (quoteOrSplice && (MayPrefixALiteral(word) ||
                                               (*p == '\\' && inDirective && t.directiveTokens == 1)))) {
                t = before;
                p = start;
                break;
            }
            // A splice may join the word to more of it.
            if (*p == '\\') {
                scan = Scan::Identifier;
                break;
            }
            if (inDirective && t.directiveTokens == 1)
                NoteDirectiveName(s, word);
            endToken(true);
        } else if (classes & Digit) {
            const PlainTokens before = t;
            const unsigned char *const start = p;
            beginToken(false);
            do
                *t.at++ = *p++;
            while (p < end && (*p == '.' || (kClasses.of[*p] & WordPart)));
            // A number that a sign, a digit separator or a splice may go
            // on with, or whose end is not in sight yet, is taken back.
            if (p == end || *p == '\\' || *p == '\'' || ((*p == '+' || *p == '-') && IsExponent(p[-1]))) {
                t = before;
                p = start;
                break;
            }
            endToken(false);
        } else if (kPunctuatorTrie.next[0][c] != 0 && static_cast<std::size_t>(end - p) > kLongestPunctuator) {
            const PunctuatorAt found = LongestPunctuatorAt(p);
            if (found.node == kSlashNode && (p[1] == '*' || p[1] == '/')) {
                scan = p[1] == '*' ? Scan::BlockComment : Scan::LineComment;
                t.blankBefore = true;
                p += 2;
                break;
            }
            // A directive's start changes how its tokens are written.
            if ((found.node == kHashNode || found.node == kDigraphHashNode) && t.atLineStart &&
                p[found.walked] != '\\') {
                scan = Scan::Between;
                directiveStart = found;
                break;
            }
            if (NeedsSteps(t.atLineStart, p, found) ||
                (c == '<' && inDirective && s.directive == Directive::Include && t.directiveTokens == 2))
                break;
            beginToken(found.node == kOpenParenthesisNode && inDirective && s.directive == Directive::Define &&
                       t.directiveTokens == 3 && t.lastWasIdentifier && !t.blankBefore);
            // The longest punctuator's room, whatever this one's length:
            // the bytes past it are in the input, and the text's capacity
            // keeps room past what is written.
            std::memcpy(t.at, p, kLongestPunctuator);
            t.at += found.length;
            p += found.length;
            endToken(false);
        } else {
            break;
        }
    }
    o.at = t.at;
    s.separatorDue = t.separatorDue;
    s.atLineStart = t.atLineStart;
    s.blankBefore = t.blankBefore;
    s.lastWasIdentifier = t.lastWasIdentifier;
    s.directiveTokens = t.directiveTokens;
    s.scan = scan;
    if (directiveStart.length != 0) {
        PutPunctuator(s, o, directiveStart.node, {reinterpret_cast<const char *>(p), directiveStart.length});
        p += directiveStart.length;
    }
    return p;
}

// Takes the bytes at p that leave the lexer where it is, and returns where
// they end.
const unsigned char *TakeRun(TokenLexer &s, const unsigned char *p, const unsigned char *end, Out &o) {
    switch (s.scan) {
    case Scan::Between: {
        if (!s.runOpen)
            return TakePlainTokens(s, p, end, o);
        const unsigned char *q = SpanClass(p, end, Blank);
        s.blankBefore = s.blankBefore || q != p;
        return q;
    }
    case Scan::Identifier:
        return CopySpan(o, p, end, [](unsigned char c) { return (kClasses.of[c] & WordPart) != 0; });
    case Scan::Number: {
        const unsigned char *q =
            CopySpan(o, p, end, [](unsigned char c) { return c == '.' || (kClasses.of[c] & WordPart) != 0; });
        if (q != p)
            s.lastNumberByte = q[-1];
        return q;
    }
    case Scan::String:
        if (s.joinEscape != OpenEscape::None)
            return p;
        return CopySpan(o, p, end, [](unsigned char c) { return c != '"' && c != '\\'; });
    case Scan::Char: return CopySpan(o, p, end, [](unsigned char c) { return c != '\'' && c != '\\'; });
    case Scan::RawBody: return CopySpan(o, p, end, [](unsigned char c) { return c != ')'; });
    case Scan::HeaderName:
        return CopySpan(o, p, end, [](unsigned char c) { return c != '>' && (kClasses.of[c] & LineEnd) == 0; });
    case Scan::BlockComment: return SkipBlockComment(s, p, end);
    case Scan::LineComment: {
        // The line end is the next token's business.
        const unsigned char *q = SpanLineComment(p, end);
        if (q != end && (kClasses.of[*q] & LineEnd))
            s.scan = Scan::Between;
        return q;
    }
    default: return p;
    }
}

} // namespace

unsigned char *NormalizeTokens(TokenLexer &s, const unsigned char *in, std::size_t n, unsigned char *out) {
    Out o{out};
    const unsigned char *p = in;
    const unsigned char *const end = in + n;
    while (p < end) {
        // A run taken may leave the lexer where another run can be taken.
        if (s.heldLength == 0 && !s.spliceEndsAtLineFeed) {
            const unsigned char *const taken = TakeRun(s, p, end, o);
            if (taken != p) {
                p = taken;
                continue;
            }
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
