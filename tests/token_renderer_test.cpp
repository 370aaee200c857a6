// SPDX-License-Identifier: MIT
// The renderer alone, given tokens' parts made here: a token a line,
// directives a line, >> as two tokens, the glued macro parenthesis, and
// string literals joined, with "" where an escape would run on, and the
// mark after a run whose last literal its line end left open.
#include "tokens/punctuators.h"
#include "tokens/renderer.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using namespace tokens;

// Parts, and the bytes they point at.
struct Parts {
    std::deque<std::string> bytes;
    std::vector<TokenPart> parts;

    void Add(TokenKind kind, Segment segment, const std::string &text, std::uint8_t flags, std::uint8_t place = 0) {
        bytes.push_back(text);
        TokenPart part{};
        part.bytes = reinterpret_cast<const unsigned char *>(bytes.back().data());
        part.length = static_cast<std::uint32_t>(text.size());
        part.kind = kind;
        part.segment = segment;
        part.flags = flags;
        part.place = place;
        parts.push_back(part);
    }
    Parts &Word(const std::string &text, std::uint8_t place = kBlankBefore,
                DirectiveName directive = DirectiveName::None) {
        Add(TokenKind::Identifier, Segment::Spelling, text, kBegins | kEnds, place);
        parts.back().directive = directive;
        return *this;
    }
    // A directive's # at the start of its line, and its name.
    Parts &Directive(const std::string &name, DirectiveName kind) {
        Punctuator("#", kLineStart | kDirectiveStart);
        return Word(name, 0, kind);
    }
    Parts &Punctuator(const std::string &text, std::uint8_t place = kBlankBefore) {
        Add(TokenKind::Punctuator, Segment::Spelling, text, kBegins | kEnds, place);
        parts.back().punctuator = static_cast<std::int8_t>(PunctuatorIndex(text));
        return *this;
    }
    // A string literal; unterminated where `escape` is null.
    Parts &String(const std::string &prefix, const std::string &body, const OpenEscape *escape,
                  const std::string &suffix = "", std::uint8_t place = kBlankBefore, Prefix encoding = Prefix::None) {
        Add(TokenKind::StringLiteral, Segment::Opening, prefix + "\"", kBegins, place);
        parts.back().prefix = encoding;
        // The body in two parts, as a piece's end or a splice may cut it.
        Add(TokenKind::StringLiteral, Segment::Body, body.substr(0, body.size() / 2), 0);
        Add(TokenKind::StringLiteral, Segment::Body, body.substr(body.size() / 2), escape == nullptr ? kEnds : 0);
        if (escape != nullptr) {
            Add(TokenKind::StringLiteral, Segment::Closing, "\"", 0);
            parts.back().escape = *escape;
            Add(TokenKind::StringLiteral, Segment::Suffix, suffix, kEnds);
        }
        return *this;
    }
};

std::string Rendered(const Parts &p) {
    std::string text(8 * 1024, '\0');
    Renderer renderer{};
    auto *out = reinterpret_cast<unsigned char *>(&text[0]);
    // A part at a time, as batches may cut them anywhere.
    for (const TokenPart &part : p.parts)
        out = RenderParts(renderer, &part, 1, out);
    out = FinishRendering(renderer, out);
    text.resize(static_cast<std::size_t>(out - reinterpret_cast<unsigned char *>(&text[0])));
    return text;
}

const OpenEscape kNone = OpenEscape::None, kHex = OpenEscape::Hex, kOctal = OpenEscape::Octal;

TEST(TokenRenderer, WritesATokenALine) {
    EXPECT_EQ(Rendered(Parts{}.Word("a", kLineStart).Punctuator("+").Word("b", 0)), "a\n+\nb\n");
    EXPECT_EQ(Rendered(Parts{}), "");
    // A token's last part may be empty.
    Parts p;
    p.Add(TokenKind::Number, Segment::Spelling, "12", kBegins, kLineStart);
    p.Add(TokenKind::Number, Segment::Spelling, "34", 0);
    p.Add(TokenKind::Number, Segment::Spelling, "", kEnds);
    p.Word("x");
    EXPECT_EQ(Rendered(p), "1234\nx\n");
}

TEST(TokenRenderer, WritesADirectiveALine) {
    Parts p;
    p.Word("a", kLineStart)
        .Directive("define", DirectiveName::Define)
        .Word("F")
        .Punctuator("(", 0)
        .Word("x", 0)
        .Punctuator(")", 0)
        .Word("x")
        .Word("b", kLineStart | kBlankBefore);
    EXPECT_EQ(Rendered(p), "a\n# define F( x ) x\nb\n");
    // A blank before it, another directive, another place: no glue.
    EXPECT_EQ(Rendered(Parts{}.Directive("define", DirectiveName::Define).Word("G").Punctuator("(").Word("y", 0)),
              "# define G ( y\n");
    EXPECT_EQ(Rendered(Parts{}.Directive("if", DirectiveName::Other).Word("H").Punctuator("(", 0)), "# if H (\n");
    EXPECT_EQ(Rendered(Parts{}.Directive("define", DirectiveName::Define).Word("I").Word("J").Punctuator("(", 0)),
              "# define I J (\n");
    // A # that starts no directive is a token like another.
    EXPECT_EQ(Rendered(Parts{}.Word("a", kLineStart).Punctuator("#").Word("b")), "a\n#\nb\n");
}

TEST(TokenRenderer, WritesShiftRightAsTwoTokens) {
    EXPECT_EQ(Rendered(Parts{}.Word("a", kLineStart).Punctuator(">>").Punctuator(">>=")), "a\n>\n>\n>>=\n");
    EXPECT_EQ(Rendered(Parts{}.Directive("if", DirectiveName::Other).Punctuator(">>")), "# if > >\n");
}

TEST(TokenRenderer, JoinsStringLiteralsOfOnePrefix) {
    EXPECT_EQ(Rendered(Parts{}.String("", "ab", &kNone).String("", "cd", &kNone).String("", "", &kNone)), "\"abcd\"\n");
    EXPECT_EQ(Rendered(Parts{}
                           .String("", "a", &kNone)
                           .String("L", "b", &kNone, "", kBlankBefore, Prefix::L)
                           .String("L", "c", &kNone, "", kBlankBefore, Prefix::L)),
              "\"a\"\nL\"bc\"\n");
    // A suffix ends the run.
    EXPECT_EQ(Rendered(Parts{}.String("", "a", &kNone).String("", "b", &kNone, "_x").String("", "c", &kNone)),
              "\"ab\"_x\n\"c\"\n");
    // A directive's end ends it too.
    EXPECT_EQ(Rendered(Parts{}
                           .Directive("define", DirectiveName::Define)
                           .Word("S")
                           .String("", "a", &kNone)
                           .String("", "b", &kNone, "", kLineStart | kBlankBefore)),
              "# define S \"a\"\n\"b\"\n");
}

TEST(TokenRenderer, KeepsApartAnEscapeThatWouldRunOn) {
    EXPECT_EQ(Rendered(Parts{}.String("", "\\x1", &kHex).String("", "a", &kNone)), "\"\\x1\"\"a\"\n");
    EXPECT_EQ(Rendered(Parts{}.String("", "\\x1", &kHex).String("", "g", &kNone)), "\"\\x1g\"\n");
    EXPECT_EQ(Rendered(Parts{}.String("", "\\12", &kOctal).String("", "7", &kNone)), "\"\\12\"\"7\"\n");
    EXPECT_EQ(Rendered(Parts{}.String("", "\\12", &kOctal).String("", "8", &kNone)), "\"\\128\"\n");
    // An empty literal between leaves the escape open.
    EXPECT_EQ(Rendered(Parts{}.String("", "\\x1", &kHex).String("", "", &kNone).String("", "2", &kNone)),
              "\"\\x1\"\"2\"\n");
    // The escape that counts is the last literal's.
    EXPECT_EQ(Rendered(Parts{}.String("", "\\x1", &kHex).String("", "z", &kNone).String("", "2", &kNone)),
              "\"\\x1z2\"\n");
}

TEST(TokenRenderer, MarksARunThatALiteralLeftOpenEnds) {
    EXPECT_EQ(Rendered(Parts{}.String("", "a", &kNone).String("", "bc", nullptr).Word("d", kLineStart)),
              "\"abc\n\n2\nd\n");
    EXPECT_EQ(Rendered(Parts{}.String("", "\\x1", &kHex).String("", "ab", nullptr)), "\"\\x1\"\"ab\n\n2\n");
    // Alone, it is a token like another.
    EXPECT_EQ(Rendered(Parts{}.String("", "bc", nullptr).Word("d", kLineStart)), "\"bc\nd\n");
    // In a directive, which its line end ends.
    EXPECT_EQ(Rendered(Parts{}
                           .Directive("define", DirectiveName::Define)
                           .Word("S")
                           .String("", "a", &kNone)
                           .String("", "b", nullptr)
                           .Word("x", kLineStart)),
              "# define S \"ab\n\n1\nx\n");
}

} // namespace
