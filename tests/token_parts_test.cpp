// SPDX-License-Identifier: MIT
// The token lexer alone: the tokens that its parts make, with their kinds,
// places and offsets, and how a token is cut into parts; the same tokens
// however the text is cut into pieces.
#include "tokens/lexer.h"
#include "tokens/punctuators.h"
#include "test_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using tokens::TokenKind;
using tokens::TokenPart;

struct Token {
    TokenKind kind;
    std::string spelling; // its parts' bytes, one after another
    tokens::Place place;
    std::uint64_t offset;
    std::size_t parts;
    tokens::Prefix prefix;
    tokens::OpenEscape escape; // of a string literal's closing quote
    tokens::DirectiveName directive;
    int punctuator;
    std::string segments; // a letter a part: s(pelling), o(pening), b(ody), c(losing), x (suffix)
};

struct Collected {
    std::vector<Token> tokens;
    bool open = false; // a token's first part came, its last not yet
    std::string problem;
};

void Collect(void *context, const TokenPart *parts, std::size_t n) {
    auto &c = *static_cast<Collected *>(context);
    static const char kSegments[] = "sobcx";
    for (const TokenPart *p = parts; p != parts + n; p++) {
        if ((p->flags & tokens::kBegins) != 0) {
            if (c.open)
                c.problem += "a token began before the last ended; ";
            c.tokens.push_back({p->kind, "", p->place, p->offset, 0, p->prefix, tokens::OpenEscape::None, p->directive,
                                p->punctuator, ""});
            c.open = true;
        } else if (!c.open) {
            c.problem += "a part of no token; ";
            continue;
        }
        Token &t = c.tokens.back();
        if (p->kind != t.kind)
            c.problem += "a part of another kind; ";
        t.spelling.append(reinterpret_cast<const char *>(p->bytes), p->length);
        t.parts++;
        t.segments += kSegments[static_cast<int>(p->segment)];
        if (p->segment == tokens::Segment::Closing)
            t.escape = p->escape;
        if ((p->flags & tokens::kEnds) != 0)
            c.open = false;
    }
}

std::vector<Token> TokensOf(const std::string &text, std::size_t piece = 65536,
                            tokens::Dialect dialect = tokens::Dialect::Cxx) {
    tokens::Lexer lexer = tokens::StartLexing(dialect);
    Collected collected;
    for (std::size_t at = 0; at < text.size(); at += piece) {
        // Each piece in a buffer of its own, which the parts may point into
        // only until the lexer returns.
        const std::string part = text.substr(at, piece);
        tokens::LexPiece(lexer, reinterpret_cast<const unsigned char *>(part.data()), part.size(), Collect, &collected);
    }
    tokens::FinishLexing(lexer, Collect, &collected);
    EXPECT_EQ(collected.problem, "") << testing::PrintToString(text);
    EXPECT_FALSE(collected.open) << "the last token has no end: " << testing::PrintToString(text);
    return collected.tokens;
}

std::string Spellings(const std::vector<Token> &tokens) {
    std::string all;
    for (const Token &t : tokens)
        all += t.spelling + "|";
    return all;
}

// The kind of each token.
TEST(TokenParts, TellEachTokensKind) {
    const std::vector<Token> t = TokensOf("a 1.5e+3 'c' \"s\" R\"(r)\" + \\ @\n#include <h.h>\n");
    const std::vector<TokenKind> kinds = {TokenKind::Identifier,    TokenKind::Number,    TokenKind::CharLiteral,
                                          TokenKind::StringLiteral, TokenKind::RawString, TokenKind::Punctuator,
                                          TokenKind::Other,         TokenKind::Other,     TokenKind::Punctuator,
                                          TokenKind::Identifier,    TokenKind::HeaderName};
    ASSERT_EQ(t.size(), kinds.size()) << Spellings(t);
    for (std::size_t i = 0; i < kinds.size(); i++)
        EXPECT_EQ(t[i].kind, kinds[i]) << i << ": " << t[i].spelling;
    EXPECT_EQ(Spellings(t), "a|1.5e+3|'c'|\"s\"|R\"(r)\"|+|\\|@|#|include|<h.h>|");
    EXPECT_EQ(t[5].punctuator, tokens::PunctuatorIndex("+"));
}

// What precedes each token: a line end (LF, CR, CRLF, or none at the
// start), a blank, a comment; whether it starts a directive.
TEST(TokenParts, TellWhatPrecedesEachToken) {
    using tokens::kBlankBefore;
    using tokens::kDirectiveStart;
    using tokens::kLineStart;
    const std::vector<Token> t = TokensOf("a b/**/c\nd\re\r\nf/*\n*/g\\\nh #x\n # y\n/* c */%:z");
    const std::vector<tokens::Place> places = {
        kLineStart,                                  // a
        kBlankBefore,                                // b
        kBlankBefore,                                // c
        kLineStart | kBlankBefore,                   // d
        kLineStart | kBlankBefore,                   // e
        kLineStart | kBlankBefore,                   // f
        kBlankBefore,                                // g: the line end in the comment is no line start
        kBlankBefore,                                // # after h: not first on its line
        0,                                           // x
        kLineStart | kBlankBefore | kDirectiveStart, // #
        kBlankBefore,                                // y
        kLineStart | kBlankBefore | kDirectiveStart, // %:
        0,                                           // z
    };
    ASSERT_EQ(t.size(), places.size()) << Spellings(t);
    for (std::size_t i = 0; i < places.size(); i++)
        EXPECT_EQ(t[i].place, places[i]) << i << ": " << t[i].spelling;
    EXPECT_EQ(t[6].spelling, "gh") << "a splice joins a token, not two";
}

// Each token's offset is where its first byte stands in the text: past a
// byte-order mark, splices and comments, whatever the pieces.
TEST(TokenParts, TellWhereEachTokenStands) {
    const std::string text = "\xef\xbb\xbf"
                             "ab \\\n\\\ncd /* x */ \"e\\\nf\" 1\\\n2 " +
                             std::string(100, 'w') + " z";
    for (std::size_t piece : {65536, 1, 2, 5}) {
        const std::vector<Token> t = TokensOf(text, piece);
        ASSERT_EQ(t.size(), 6u) << Spellings(t);
        const std::uint64_t offsets[] = {3, 10, 21, 28, 33, 134};
        for (std::size_t i = 0; i < 6; i++)
            EXPECT_EQ(t[i].offset, offsets[i]) << t[i].spelling << ", pieces of " << piece;
        EXPECT_EQ(t[1].spelling, "cd");
        EXPECT_EQ(t[2].spelling, "\"ef\"");
        EXPECT_EQ(t[3].spelling, "12");
    }
}

// A splice cuts a token into parts, and is in none; a string literal comes
// as its opening, its body, its closing quote and its suffix.
TEST(TokenParts, CutTokensWhereSplicesLie) {
    std::vector<Token> t = TokensOf("ab\\\ncd +\\\n= u\\\n8\"x\\\ny\"s");
    ASSERT_EQ(t.size(), 3u) << Spellings(t);
    EXPECT_EQ(t[0].spelling, "abcd");
    EXPECT_EQ(t[0].parts, 2u);
    EXPECT_EQ(t[1].spelling, "+=");
    EXPECT_EQ(t[1].punctuator, tokens::PunctuatorIndex("+="));
    EXPECT_EQ(t[2].spelling, "u8\"xy\"s");
    EXPECT_EQ(t[2].segments, "oobbcx");
    EXPECT_EQ(t[2].prefix, tokens::Prefix::u8);

    t = TokensOf("\"a\" R\"(b\\\n)\" 'c'");
    ASSERT_EQ(t.size(), 3u) << Spellings(t);
    EXPECT_EQ(t[0].segments.back(), 'x') << "a string literal's last part is its suffix, maybe empty";
    EXPECT_EQ(t[1].spelling, "R\"(b\\\n)\"") << "a raw string keeps its splices";
}

// The escape that a string literal's body leaves open at its end, which
// the next literal's first byte would extend.
TEST(TokenParts, TellTheEscapeLeftOpen) {
    const std::vector<Token> t = TokensOf("\"\\x1\" \"\\x\" \"\\12\" \"\\123\" \"\\x1g\" \"a\" \"\\\\\" \"\\\\x\"");
    const tokens::OpenEscape open[] = {tokens::OpenEscape::Hex,  tokens::OpenEscape::Hex,  tokens::OpenEscape::Octal,
                                       tokens::OpenEscape::None, tokens::OpenEscape::None, tokens::OpenEscape::None,
                                       tokens::OpenEscape::None, tokens::OpenEscape::None};
    ASSERT_EQ(t.size(), 8u) << Spellings(t);
    for (std::size_t i = 0; i < 8; i++)
        EXPECT_EQ(t[i].escape, open[i]) << t[i].spelling;
}

// The name of a directive, which the renderer needs for #define and the
// lexer for the header name after #include and its kin.
TEST(TokenParts, NameDirectives) {
    const std::vector<Token> t = TokensOf("#define a\n# include <b c>\n#import <d>\nx define\n#if define");
    ASSERT_EQ(t.size(), 14u) << Spellings(t);
    EXPECT_EQ(t[1].directive, tokens::DirectiveName::Define);
    EXPECT_EQ(t[4].directive, tokens::DirectiveName::Include);
    EXPECT_EQ(t[5].kind, TokenKind::HeaderName);
    EXPECT_EQ(t[5].spelling, "<b c>");
    EXPECT_EQ(t[8].kind, TokenKind::HeaderName);
    EXPECT_EQ(t[10].directive, tokens::DirectiveName::None) << "define after another token names nothing";
    EXPECT_EQ(t[12].directive, tokens::DirectiveName::Other);
    EXPECT_EQ(t[13].directive, tokens::DirectiveName::None);
}

// Whatever the pieces, the tokens are the same, with the same places and
// offsets; long tokens, which go out part by part, among them.
TEST(TokenParts, TheSameTokensWhateverThePieces) {
    std::mt19937 random(20270101);
    const std::string alphabet = "aL u8R\"'\\\n\r /*#<>:.%+-=()e1'x_\xc3";
    // Appended, not added up: GCC 12 warns wrongly of the temporaries of a
    // long sum of strings in C++20 (GCC bug 105329).
    std::string longTokens(100, 'a');
    longTokens.append("\\\n").append(100, 'b').append(" ").append(100, '7').append("'9 \"s\"").append(100, '_');
    std::vector<std::string> inputs = {
        longTokens,
        "R\"" + std::string(16, 'd') + "(" + std::string(100, ')') + std::string(16, 'd') + "\"",
    };
    for (int i = 0; i < 200; i++)
        inputs.push_back(RandomText(random, 1 + random() % 200, alphabet));
    for (const std::string &input : inputs) {
        const std::vector<Token> whole = TokensOf(input);
        for (std::size_t piece : {1, 2, 3, 8, 33}) {
            const std::vector<Token> cut = TokensOf(input, piece);
            ASSERT_EQ(cut.size(), whole.size()) << testing::PrintToString(input) << " in pieces of " << piece;
            for (std::size_t i = 0; i < whole.size(); i++) {
                ASSERT_EQ(cut[i].spelling, whole[i].spelling) << testing::PrintToString(input) << " at " << i;
                ASSERT_EQ(cut[i].kind, whole[i].kind) << cut[i].spelling;
                ASSERT_EQ(cut[i].place, whole[i].place) << cut[i].spelling;
                ASSERT_EQ(cut[i].offset, whole[i].offset) << cut[i].spelling;
            }
        }
    }
}

} // namespace
