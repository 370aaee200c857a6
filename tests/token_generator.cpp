// SPDX-License-Identifier: MIT
#include "token_generator.h"

#include "clang_tokens.h"

#include <vector>

namespace {

struct Gen {
    std::mt19937 &random;
    tokens::Dialect dialect;
};

std::size_t Below(Gen &g, std::size_t n) { return static_cast<std::size_t>(g.random() % n); }
bool Chance(Gen &g, int percent) { return static_cast<int>(g.random() % 100) < percent; }

template <std::size_t N> std::string Pick(Gen &g, const char *const (&choices)[N]) { return choices[Below(g, N)]; }

std::string LineEnd(Gen &g) {
    const std::size_t which = Below(g, 20);
    return which < 12 ? "\n" : which < 17 ? "\r\n" : "\r";
}

// Blanks, as a splice forgives them between its backslash and line end.
std::string SpliceBlanks(Gen &g) {
    static const char kBlanks[] = {' ', '\t', '\v', '\f'};
    std::string blanks;
    const std::size_t n = Chance(g, 50) ? 0 : Below(g, 21);
    for (std::size_t i = 0; i < n; i++)
        blanks += kBlanks[Below(g, 4)];
    return blanks;
}

std::string Splice(Gen &g) { return "\\" + SpliceBlanks(g) + LineEnd(g); }

// ---- Comments ---------------------------------------------------------------

// What separates a comment's words on a line: blanks, NUL among them.
std::string CommentBlanks(Gen &g) {
    static const char *const kBlanks[] = {" ", " ", "  ", "\t", "\v", "\f", " \t "};
    return Chance(g, 5) ? std::string("\0", 1) : Pick(g, kBlanks);
}

// A word of a comment: letters, bytes of the markers, a backslash, UTF-8,
// quotes; now and then a splice inside it.
std::string CommentWord(Gen &g, bool block) {
    static const char *const kWords[] = {"a",        "word", "x1",  "*",   "**", "/",       "!",
                                         "\xc3\xa9", "\\",   "a*b", "c/d", "'",  "\"",      "#",
                                         "<a>",      "/*",   "//",  "*a",  "!b", "\\u00e9", "a\\"};
    std::string word;
    for (std::size_t n = 1 + Below(g, 2); n > 0; n--)
        word += Pick(g, kWords);
    if (!block && Chance(g, 10))
        word += "*/"; // no end of a line comment
    if (Chance(g, 4))
        word += std::string(20 + Below(g, 60), 'w');
    if (Chance(g, 12) && word.size() > 1) {
        const std::size_t at = 1 + Below(g, word.size() - 1);
        if (static_cast<unsigned char>(word[at]) < 0x80 && static_cast<unsigned char>(word[at - 1]) < 0x80)
            word.insert(at, Splice(g));
    }
    return word;
}

// A line of a comment's words, with blanks before, between and after.
std::string CommentLine(Gen &g, bool block) {
    std::string line = Chance(g, 50) ? CommentBlanks(g) : "";
    for (std::size_t n = Below(g, 5); n > 0; n--)
        line += CommentWord(g, block) + (n > 1 || Chance(g, 30) ? CommentBlanks(g) : "");
    return line;
}

// Where a splice may stand between a marker's two bytes.
std::string MaybeSplice(Gen &g) { return Chance(g, 8) ? Splice(g) : ""; }

// A line comment: //, ///, //! or more slashes, its words, now and then
// a splice that takes the next line in, and its line end.
std::string LineComment(Gen &g) {
    static const char *const kMarkers[] = {"", "", "", "/", "!", "//", "*"};
    std::string comment = "/" + MaybeSplice(g) + "/" + MaybeSplice(g) + Pick(g, kMarkers) + CommentLine(g, false);
    while (Chance(g, 15))
        comment += Splice(g) + CommentLine(g, false);
    return comment + LineEnd(g);
}

// A block comment's text with no */ in it, splices or not, which would end
// it before its time: a blank goes between.
std::string WithNoEnd(std::string text) {
    for (std::size_t i = 0; i < text.size(); i++) {
        if (text[i] != '*')
            continue;
        std::size_t next = i + 1;
        while (next < text.size() && SpliceLength(text, next) != 0)
            next += SpliceLength(text, next);
        if (next < text.size() && text[next] == '/')
            text.insert(i + 1, " ");
    }
    return text;
}

// A block comment: /*, /** or /*!, lines of words, each after the first
// with blanks and maybe a * or two before its words, and its */, a splice
// or a line's decoration before it now and then.
std::string BlockComment(Gen &g) {
    static const char *const kMarkers[] = {"", "", "", "*", "!", "**"};
    static const char *const kDecorations[] = {"", "*", "* ", " * ", "  *", "**", "\t* ", " *\t"};
    static const char *const kShortest[] = {"/**/", "/***/", "/*!*/", "/* */", "/*/ */"};
    if (Chance(g, 10))
        return Pick(g, kShortest);
    std::string text = "*" + std::string(Pick(g, kMarkers)) + CommentLine(g, true);
    for (std::size_t n = Below(g, 4); n > 0; n--)
        text += LineEnd(g) + Pick(g, kDecorations) + CommentLine(g, true);
    if (Chance(g, 20))
        text += LineEnd(g) + Pick(g, kDecorations);
    return "/" + MaybeSplice(g) + WithNoEnd(text) + "*" + MaybeSplice(g) + "/";
}

std::string Separator(Gen &g) {
    switch (Below(g, 16)) {
    case 0:
    case 1: return "";
    case 2:
    case 3:
    case 4: return " ";
    case 5: return "\t";
    case 6: return std::string(" \v\f", 3);
    case 7: return std::string("\0", 1);
    case 8:
    case 9: return LineEnd(g);
    case 10:
    case 11: return BlockComment(g);
    case 12: return LineComment(g);
    case 13: return "// c \\" + SpliceBlanks(g) + LineEnd(g) + "d" + LineEnd(g);
    case 14: return Splice(g) + " ";
    default: return "/**/";
    }
}

std::string Identifier(Gen &g) {
    static const char *const kStarts[] = {"a",
                                          "b",
                                          "x",
                                          "_",
                                          "$",
                                          "Z",
                                          "L",
                                          "u",
                                          "U",
                                          "R",
                                          "u8",
                                          "LR",
                                          "uR",
                                          "UR",
                                          "u8R",
                                          "define",
                                          "include",
                                          "import",
                                          "include_next",
                                          "if",
                                          "\xc3\xa9",
                                          "\xce\xbb",
                                          "\xc2\xb5",
                                          "\\u00e9",
                                          "\\u03BB",
                                          "PRId64",
                                          "s",
                                          "sv",
                                          "min",
                                          "d",
                                          "y",
                                          "il"};
    static const char *const kParts[] = {"a",       "9",           "_",  "$", "\xc3\xa9", "\xf0\x9f\x98\x80",
                                         "\\u00e9", "\\U0001F600", "x1", "Q", "8"};
    std::string word = Pick(g, kStarts);
    for (std::size_t n = Below(g, 4); n > 0; n--)
        word += Pick(g, kParts);
    if (Chance(g, 4))
        word += std::string(20 + Below(g, 40), 'w');
    return word;
}

std::string Number(Gen &g) {
    static const char *const kNumbers[] = {
        "0",        "42",    "1.5", ".5",   "1.",       "1.e+5", "1e-9",  "1E+e+5",  "0x1P-3", "0x1p+",  "0xFF",
        "0xe+1",    "1..2",  ".5.", "1_km", "1.0if",    "0b101", "1'000", "0xFF'FF", "1'e+5",  "1'$",    "1\xc3\xa9",
        "1\\u00e9", "12ULL", "077", "1e",   "0X1.8p-3", "9'9'9", "1'_",   "1p-2",    "1P+3",   "0x1e-2", "1.2.3e+4",
    };
    std::string number = Pick(g, kNumbers);
    if (Chance(g, 3))
        number += std::string(20 + Below(g, 40), '7');
    return number;
}

std::string EncodingPrefix(Gen &g) {
    static const char *const kPrefixes[] = {"", "", "", "L", "u", "U", "u8"};
    return Pick(g, kPrefixes);
}

std::string CharLiteral(Gen &g) {
    static const char *const kBodies[] = {"a",  "\\'", "\\\\", "\\n", "\\x4a",   "\\12",
                                          "\"", "ab",  " ",    "",    "\\u00e9", "/"};
    static const char *const kSuffixes[] = {"_x", "\xc3\xa9", "s", "\\u00e9", "_"};
    std::string literal = EncodingPrefix(g) + "'" + Pick(g, kBodies);
    if (Chance(g, 6))
        return literal + LineEnd(g); // unterminated: to its line end
    literal += "'";
    if (Chance(g, 20))
        literal += Pick(g, kSuffixes);
    return literal;
}

std::string StringBody(Gen &g) {
    static const char *const kParts[] = {"abc",  " ",     "\\\"", "\\\\", "\\x1",     "\\x1f", "\\xAb",   "\\1",
                                         "\\12", "\\123", "\\n",  "'",    "/* no */", "// no", "\\u00e9", "\\0",
                                         "%s",   "a",     "8",    "F",    "\xc3\xa9", "\\x",   "\t"};
    std::string body;
    for (std::size_t n = Below(g, 4); n > 0; n--)
        body += Pick(g, kParts);
    return body;
}

std::string StringLiteral(Gen &g) {
    static const char *const kSuffixes[] = {"s",        "sv",      "h", "min", "ms", "us",  "ns",      "il",
                                            "i",        "if",      "d", "y",   "_x", "_",   "svx",     "PRId64",
                                            "\xc3\xa9", "\\u00e9", "S", "x",   "s$", "sv2", "_\\u00e9"};
    std::string literal = EncodingPrefix(g) + "\"" + StringBody(g);
    if (Chance(g, 5))
        return literal + LineEnd(g); // unterminated: to its line end
    literal += "\"";
    if (Chance(g, 25))
        literal += Pick(g, kSuffixes);
    return literal;
}

// Literals that join, where an escape at the end of one meets a digit at
// the start of the next, and one that its line end leaves unterminated.
std::string StringRun(Gen &g) {
    static const char *const kEnds[] = {"\\x1", "\\x", "\\12", "\\1", "\\123", "\\xfF", "a", ""};
    static const char *const kStarts[] = {"a", "F", "g", "2", "8", "7", "", "x", "\\x2"};
    const std::string prefix = EncodingPrefix(g);
    std::string run = prefix + "\"" + StringBody(g) + Pick(g, kEnds) + "\"";
    for (std::size_t n = 1 + Below(g, 3); n > 0; n--) {
        run += Separator(g) + (Chance(g, 85) ? prefix : EncodingPrefix(g)) + "\"" + Pick(g, kStarts) + StringBody(g);
        if (Chance(g, 12))
            return run + LineEnd(g);
        run += Pick(g, kEnds) + "\"";
    }
    return run;
}

std::string Delimiter(Gen &g, std::size_t length) {
    static const char kDelimiterBytes[] = "abcXYZ019_{}[]#<>%:;.?*+-/^&|~!=,\"'";
    static const char *const kInvalid[] = {"\\", " ", "$", "@", "`", ")", "\t"};
    std::string delimiter;
    for (std::size_t i = 0; i < length; i++)
        delimiter += kDelimiterBytes[Below(g, sizeof kDelimiterBytes - 1)];
    if (Chance(g, 8))
        delimiter.insert(Below(g, delimiter.size() + 1), Pick(g, kInvalid));
    return delimiter;
}

std::string RawString(Gen &g, bool mayRunToTheEnd) {
    static const char *const kPrefixes[] = {"R", "LR", "uR", "UR", "u8R"};
    static const char *const kSuffixes[] = {"_y", "s", "sv", "x", "\xc3\xa9"};
    const std::size_t length = Chance(g, 20) ? 14 + Below(g, 4) : Below(g, 5);
    const std::string delimiter = Delimiter(g, length);
    std::string raw = Pick(g, kPrefixes) + "\"" + delimiter + "(";
    for (std::size_t n = Below(g, 5); n > 0; n--) {
        switch (Below(g, 9)) {
        case 0: raw += "x"; break;
        case 1: raw += ")"; break;
        case 2: raw += ")" + delimiter.substr(0, Below(g, delimiter.size() + 1)); break;
        case 3: raw += ")" + delimiter; break;
        case 4: raw += "\""; break;
        case 5: raw += LineEnd(g); break;
        case 6: raw += Splice(g); break;
        case 7: raw += "(f(x))"; break;
        default: raw += "/* kept */ // kept"; break;
        }
    }
    if (mayRunToTheEnd && Chance(g, 30))
        return raw;
    raw += ")" + delimiter + "\"";
    if (Chance(g, 25))
        raw += Pick(g, kSuffixes);
    return raw;
}

std::string Punctuator(Gen &g) {
    static const char *const kPunctuators[] = {
        "{",  "}",  "[",   "]",    "#",    "##",  "(",   ")",   "<:",   ":>", "<%", "%>",  "%:",   "%:%:",
        ";",  ":",  "...", "?",    "::",   ".",   ".*",  "->",  "->*",  "~",  "!",  "+",   "-",    "*",
        "/",  "%",  "^",   "&",    "|",    "=",   "+=",  "-=",  "*=",   "/=", "%=", "^=",  "&=",   "|=",
        "==", "!=", "<",   ">",    "<=",   ">=",  "<=>", "&&",  "||",   "<<", ">>", "<<=", ">>=",  "++",
        "--", ",",  "<::", "<:::", "<::>", "%:%", "..",  ">>>", "<<::", "@",  "`",  "\\",  "\x01",
    };
    return Pick(g, kPunctuators);
}

std::string Directive(Gen &g) {
    static const char *const kHashes[] = {"#", "#", "%:", "# ", " #  ", "/* c */#"};
    static const char *const kRests[] = {
        "define F(x) x",
        "define F (x) (x)",
        "define G/**/(y) y",
        "define H\\\n(z) z",
        "define A 1",
        "include <a b.h>",
        "include <sys/x.h>",
        "include_next <c>",
        "import <d.h>",
        "include \"e f.h\"",
        "include <unterminated",
        "include <a\\\nb.h>",
        "if A",
        "",
        "pragma once",
        "define S \"a\" \"b\"",
        "define E 1 \\\n + 2",
        "error it's",
        "define K(a, b) a ## b",
        "include<x.h>",
        "include /* c */ <y.h>",
        "define T \"a\" \"b",
        "include <<x.h>",
        "define U(x) #x",
        "import <z> x",
        "define",
        "define V\\\n  (v)",
        "define W 1 // w",
        "if X /* x\n * y */ + 1",
        "include <a//b> // c",
        "include <a/*b> c */ d",
        "include <a/**/b> /* e */",
        "define M(x) /**/ x //! m",
    };
    return LineEnd(g) + Pick(g, kHashes) + Pick(g, kRests) + LineEnd(g);
}

// Where a splice may go inside a token: between two bytes of ASCII, so
// that no UTF-8 character is cut in two.
std::string WithSpliceInside(Gen &g, std::string token) {
    std::vector<std::size_t> places;
    for (std::size_t i = 1; i < token.size(); i++)
        if (static_cast<unsigned char>(token[i - 1]) < 0x80 && static_cast<unsigned char>(token[i]) < 0x80)
            places.push_back(i);
    if (places.empty())
        return token;
    token.insert(places[Below(g, places.size())], Splice(g));
    return token;
}

std::string Token(Gen &g) {
    switch (Below(g, 20)) {
    case 0:
    case 1:
    case 2:
    case 3: return Identifier(g);
    case 4:
    case 5: return Number(g);
    case 6:
    case 7: return CharLiteral(g);
    case 8:
    case 9: return StringLiteral(g);
    case 10: return StringRun(g);
    case 11: return RawString(g, false);
    case 12: return Directive(g);
    default: return Punctuator(g);
    }
}

std::string Segment(Gen &g, bool last) {
    std::string text;
    for (std::size_t n = 15 + Below(g, 25); n > 0; n--) {
        std::string token = Token(g);
        if (Chance(g, 10))
            token = WithSpliceInside(g, token);
        std::string separator = Separator(g);
        // A / that a * or / touches would start a comment, which might
        // never end.
        if (separator.empty() && !text.empty() && text.back() == '/' && (token[0] == '*' || token[0] == '/'))
            separator = " ";
        text += separator + token;
    }
    if (last) {
        switch (Below(g, 6)) {
        case 0: text += " /* never closed"; break;
        case 1: text += " " + RawString(g, true); break;
        case 2: text += " // no line end"; break;
        case 3: text += " \\"; break;
        case 4: text += " \"open"; break;
        default: break;
        }
    }
    return text;
}

// clang reads a character beyond ASCII in an identifier or a number
// from the bytes as they stand, before splices are taken out: for it, a
// splice right before one ends the token, where the standard and GCC go
// on with it. No splice here comes right before one.
std::string WithNoSpliceBeforeUtf8(std::string text) {
    for (std::size_t i = 0; i < text.size(); i++) {
        const std::size_t splice = SpliceLength(text, i);
        if (splice != 0 && i + splice < text.size() && static_cast<unsigned char>(text[i + splice]) >= 0x80)
            text.insert(i + splice, " ");
    }
    return text;
}

// clang 14, with trigraphs off, still reads the trigraph of # after a #
// as the second # of ##, and the trigraph of | after a | as the second |
// of ||, and spells the token two bytes long; the standard and GCC read
// the # or | and then ? ? = or ? ? !. No # or | here comes right before
// those three bytes, splices or not.
std::string WithNoTrigraphAfterHashOrBar(std::string text) {
    for (std::size_t i = 0; i < text.size(); i++) {
        if (text[i] != '#' && text[i] != '|')
            continue;
        std::size_t next = i + 1;
        while (next < text.size() && SpliceLength(text, next) != 0)
            next += SpliceLength(text, next);
        if (text.compare(next, 3, text[i] == '#' ? "?\?=" : "?\?!") == 0)
            text.insert(i + 1, " ");
    }
    return text;
}

// C++26 adds $, @ and ` to the characters of a raw string's delimiter,
// and clang 21 takes them in C++20 too; clang 14, as C++20 reads, takes
// none (and the lexer with it). None of them stands between a quote and a
// ( up to 16 bytes after it, where a delimiter might be, whatever comes
// before the quote (an R, or an R and a splice).
std::string WithNoNewDelimiterCharacters(std::string text) {
    for (std::size_t quote = text.find('"'); quote != std::string::npos; quote = text.find('"', quote + 1)) {
        const std::size_t open = text.find('(', quote + 1);
        if (open == std::string::npos || open - quote > 17)
            continue;
        for (std::size_t i = quote + 1; i < open; i++)
            if (text[i] == '$' || text[i] == '@' || text[i] == '`')
                text[i] = '_';
    }
    return text;
}

} // namespace

std::string GenerateTokenText(std::mt19937 &random, tokens::Dialect dialect, int segments) {
    Gen g{random, dialect};
    std::string text = Chance(g, 20) ? "\xEF\xBB\xBF" : "";
    if (Chance(g, 20))
        text += "#define FIRST 1" + LineEnd(g);
    for (int i = 0; i < segments; i++)
        text += Segment(g, i + 1 == segments) + LineEnd(g);
    return WithNoNewDelimiterCharacters(WithNoTrigraphAfterHashOrBar(WithNoSpliceBeforeUtf8(text)));
}
