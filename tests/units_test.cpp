// SPDX-License-Identifier: MIT
// A text read into units: its tokens as --tokens writes them, a
// directive's tokens each a unit, and the words of its comments, in the
// order in which they stand, each with the lines that it stands on.
#include "tokens/token_text.h"
#include "tokens/units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tokens::Unit;
using tokens::Units;

std::string TokenText(const std::string &source, tokens::Dialect dialect) {
    std::vector<unsigned char> out(tokens::TokenTextCapacity(source.size()));
    tokens::TokenText text = tokens::StartTokenText(dialect);
    unsigned char *end = tokens::NormalizeTokens(text, reinterpret_cast<const unsigned char *>(source.data()),
                                                 source.size(), out.data());
    end = tokens::FinishTokens(text, end);
    return std::string(reinterpret_cast<const char *>(out.data()), static_cast<std::size_t>(end - out.data()));
}

// The token units are the --tokens text cut where its tokens part: each
// a unit of it, one blank or line end between two (none where the second
// is glued to the first), and the text's last line end after the last.
TEST(Units, CutTheTokenTextWhereItsTokensPart) {
    const std::vector<std::string> sources = {
        "#include <a.h>\n#define F(x) (x + \\\n 1)\n#define G (y)\nint main() { return F(2) >> 1; }\n",
        "char *s = \"a\" \"b\" L\"c\";\n'unterminated\nx\n#define S \"p\" \"q\" >> r\n",
        "/* comment */ using std::a; auto r = R\"d(raw\n)d\"; // end\n",
        "\"joined\" \"with an open\nx;\n",
        "",
    };
    for (const std::string &source : sources) {
        for (const tokens::Dialect dialect : {tokens::Dialect::Cxx, tokens::Dialect::C}) {
            Units units;
            tokens::ReadUnits(source, dialect, true, units);
            ASSERT_EQ(units.tokenText, TokenText(source, dialect)) << source;
            std::size_t at = 0;
            for (const Unit &u : units.units) {
                if (u.kind != tokens::UnitKind::Token)
                    continue;
                const std::string between = units.tokenText.substr(at, u.start - at);
                const bool separated = between == "\n" || between == " ";
                if (u.flags & tokens::kGlued) {
                    EXPECT_EQ(between, "") << source;
                } else if (at != 0) {
                    EXPECT_TRUE(separated) << source << ": '" << between << "'";
                }
                at = u.start + u.length;
            }
            EXPECT_EQ(units.tokenText.substr(at), source.empty() ? "" : "\n") << source;
        }
    }
}

struct Expected {
    std::string text;
    tokens::UnitKind kind;
    std::uint32_t line, lastLine;
    std::uint8_t flags = 0;
    tokens::DirectiveName directive = tokens::DirectiveName::None;
};

// Each unit's lines are those of its first and last bytes, splices and
// comments counted as the lines they span; a directive's tokens say so,
// and which directive.
TEST(Units, KnowTheirLinesAndWhatTheyStandIn) {
    using K = tokens::UnitKind;
    using D = tokens::DirectiveName;
    const std::string source = "int\n  a /* one\ntwo */ = \\\n1;\n#include <b.h> // why\n#define F(x) x\n"
                               "auto r = R\"(a\nb)\";\n{ }\n";
    const std::vector<Expected> expected = {
        {"int", K::Token, 1, 1},
        {"a", K::Token, 2, 2},
        {"one", K::Word, 2, 2, tokens::kStartsComment},
        {"two", K::Word, 3, 3},
        {"=", K::Token, 3, 3},
        {"1", K::Token, 4, 4},
        {";", K::Token, 4, 4},
        {"#", K::Token, 5, 5, tokens::kInDirective | tokens::kStartsDirective, D::Include},
        {"include", K::Token, 5, 5, tokens::kInDirective, D::Include},
        {"<b.h>", K::Token, 5, 5, tokens::kInDirective, D::Include},
        {"why", K::Word, 5, 5, tokens::kStartsComment},
        {"#", K::Token, 6, 6, tokens::kInDirective | tokens::kStartsDirective, D::Define},
        {"define", K::Token, 6, 6, tokens::kInDirective, D::Define},
        {"F", K::Token, 6, 6, tokens::kInDirective, D::Define},
        {"(", K::Token, 6, 6, tokens::kInDirective | tokens::kGlued, D::Define},
        {"x", K::Token, 6, 6, tokens::kInDirective, D::Define},
        {")", K::Token, 6, 6, tokens::kInDirective, D::Define},
        {"x", K::Token, 6, 6, tokens::kInDirective, D::Define},
        {"auto", K::Token, 7, 7},
        {"r", K::Token, 7, 7},
        {"=", K::Token, 7, 7},
        {"R\"(a\nb)\"", K::Token, 7, 8},
        {";", K::Token, 8, 8},
        {"{", K::Token, 9, 9},
        {"}", K::Token, 9, 9},
    };
    Units units;
    tokens::ReadUnits(source, tokens::Dialect::Cxx, true, units);
    ASSERT_EQ(units.units.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); i++) {
        const Unit &u = units.units[i];
        const Expected &e = expected[i];
        EXPECT_EQ(tokens::TextOf(units, u), e.text) << i;
        EXPECT_EQ(u.kind, e.kind) << i;
        EXPECT_EQ(u.line, e.line) << i << " " << e.text;
        EXPECT_EQ(u.lastLine, e.lastLine) << i << " " << e.text;
        EXPECT_EQ(u.flags, e.flags) << i << " " << e.text;
        EXPECT_EQ(u.directive, e.directive) << i << " " << e.text;
    }
    EXPECT_EQ(units.lastLine, 10u);
}

// Without words, the same tokens and nothing else.
TEST(Units, LeaveTheWordsOutWhereAsked) {
    const std::string source = "int a; // one two\n/* three */ int b;\n";
    Units with, without;
    tokens::ReadUnits(source, tokens::Dialect::C, true, with);
    tokens::ReadUnits(source, tokens::Dialect::C, false, without);
    EXPECT_EQ(with.units.size(), 9u);
    ASSERT_EQ(without.units.size(), 6u);
    EXPECT_EQ(without.tokenText, with.tokenText);
    for (const Unit &u : without.units)
        EXPECT_EQ(u.kind, tokens::UnitKind::Token);
}

} // namespace
