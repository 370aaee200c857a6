// SPDX-License-Identifier: MIT
// A text read into units: its tokens as --tokens writes them, a
// directive's tokens each a unit, and the words of its comments, in the
// order in which they stand, each with the lines that it stands on.
#include "tokens/token_text.h"
#include "tokens/units.h"

#include <gtest/gtest.h>

#include <random>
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

// ---- Reading a text from another's units -----------------------------------

// Pieces of text whose lines read otherwise than alone: comments,
// literals and runs of them, raw strings, splices and directives, and
// plain code; each ends as it began, outside all of them.
const std::vector<std::string> kPieces = {
    "int x = 1;\n", "  return f(a, b) >> 2;\n", "/* a comment\n * that goes on\n */\n",
    "// a line comment \\\n   spliced on\n", "s = \"a string\";\n", "\"joined\"\n  \"to this\";\n",
    "R\"x(a raw\n)\" string)x\";\n", "#define F(a) (a) \\\n  + 1\n", "#include <vector> // why\n", "c = 'c';\n",
    "\n", "x = 2; \\\r\n  y;\r\n", "\"unterminated\n", "/* shut */ int y;\n", "using T = int;\n",
    "namespace n { }\n", "#if A\n#endif\n",
};

// What an edit may put in besides: a line that opens what it does not
// close, or closes what nothing opened, changing how the rest reads.
const std::vector<std::string> kOpeners = {"/* opened\n", "*/\n", "R\"y(\n", ")y\"\n", "#define G \\\n", "\"a\"\n"};

std::string RandomLines(std::mt19937 &random, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; i++)
        text += random() % 8 == 0 && count < 8 ? kOpeners[random() % kOpeners.size()] : kPieces[random() % kPieces.size()];
    return text;
}

// The text with a few lines put in, taken out or replaced, at random.
std::string Edited(std::mt19937 &random, std::string text) {
    const std::size_t edits = 1 + random() % 3;
    for (std::size_t e = 0; e < edits; e++) {
        std::size_t at = text.empty() ? 0 : random() % text.size();
        at = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
        const std::size_t end = std::min(text.size(), text.find('\n', at) == std::string::npos
                                                          ? text.size()
                                                          : text.find('\n', at) + 1 + random() % 40);
        switch (random() % 3) {
        case 0: text.insert(at, RandomLines(random, 1 + random() % 4)); break;
        case 1: text.erase(at, end - at); break;
        default: text.replace(at, end - at, RandomLines(random, 1 + random() % 2)); break;
        }
    }
    return text;
}

void ExpectSameUnits(const Units &a, const Units &b, const std::string &text) {
    EXPECT_EQ(a.tokenText, b.tokenText) << text;
    EXPECT_EQ(a.wordText, b.wordText);
    EXPECT_EQ(a.lastLine, b.lastLine);
    ASSERT_EQ(a.units.size(), b.units.size());
    for (std::size_t i = 0; i < a.units.size(); i++) {
        const Unit &u = a.units[i], &v = b.units[i];
        ASSERT_TRUE(u.start == v.start && u.length == v.length && u.line == v.line && u.lastLine == v.lastLine &&
                    u.kind == v.kind && u.flags == v.flags && u.directive == v.directive)
            << "unit " << i << " of " << a.units.size() << ": " << tokens::TextOf(a, u) << " and "
            << tokens::TextOf(b, v);
    }
}

// A text read from the units of another, each version of a history from
// the one after it, reads as the text read alone, whatever its edits did
// to the lines after them; and the reading took what they share.
TEST(Units, ReadFromAnothersAsTheyReadAlone) {
    std::mt19937 random(20270104);
    for (const tokens::Dialect dialect : {tokens::Dialect::Cxx, tokens::Dialect::C}) {
        for (int history = 0; history < 12; history++) {
            std::string text = RandomLines(random, 1500 + random() % 1500);
            Units like, alone;
            tokens::ReadUnitsNoting(text, dialect, true, like);
            tokens::ReadUnits(text, dialect, true, alone);
            ExpectSameUnits(like, alone, "");
            EXPECT_GT(like.cleanPoints.size(), 4u);
            for (int version = 0; version < 25; version++) {
                const std::string next = Edited(random, text);
                Units read;
                tokens::ReadUnitsLike(next, dialect, true, text, like, read);
                tokens::ReadUnits(next, dialect, true, alone);
                ExpectSameUnits(read, alone, next);
                if (testing::Test::HasFailure())
                    return;
                text = next;
                like = std::move(read);
            }
        }
    }
}

std::string Repeated(const std::string &line, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; i++)
        text += line;
    return text;
}

// Where the other text's reading stood otherwise at the places that the
// two share (no token read yet; another dialect, other words), nothing
// of it is taken that would read otherwise.
TEST(Units, TakeNothingFromAReadingThatStoodOtherwise) {
    const std::string comments = Repeated("// a comment line\n", 2000), numbers = Repeated("x = 1'000;\n", 2000);
    struct Case {
        std::string like, text;
        tokens::Dialect likeDialect;
        bool likeWords;
    };
    const std::vector<Case> cases = {
        {comments + "int y;\n", "x;\n" + comments + "int y;\n", tokens::Dialect::Cxx, true},
        {"x;\n" + comments + "int y;\n", comments + "int y;\n", tokens::Dialect::Cxx, true},
        {numbers + "y;\n", numbers + "z;\n", tokens::Dialect::C, true},
        {"y;\n" + numbers, "z;\n" + numbers, tokens::Dialect::C, true},
        {comments + "y; // a\n", comments + "z; // b\n", tokens::Dialect::Cxx, false},
    };
    for (const Case &c : cases) {
        Units like, read, alone;
        tokens::ReadUnitsNoting(c.like, c.likeDialect, c.likeWords, like);
        ASSERT_GT(like.cleanPoints.size(), 4u);
        tokens::ReadUnitsLike(c.text, tokens::Dialect::Cxx, true, c.like, like, read);
        tokens::ReadUnits(c.text, tokens::Dialect::Cxx, true, alone);
        ExpectSameUnits(read, alone, c.text.substr(0, 40));
    }
}

} // namespace
