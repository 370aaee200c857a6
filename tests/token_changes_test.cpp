// SPDX-License-Identifier: MIT
// What git-reformats says changed between two sides of a file: the edits
// that formatters make, each alone and together, and otherwise the source
// lines of the first token that differs; a table of pairs, each with what
// must be said of it.
#include "token_changes.h"
#include "token_lines.h"
#include "tokens/token_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using reformats::Edits;

// Takes the whole source in one call, where TokenText below gets it in sevens, so comparing the
// two also compares two ways of feeding the lexer. Tests that don't care about the dialect get
// C++.
reformats::TokenLines LinesOf(const std::string &source, tokens::Dialect dialect = tokens::Dialect::Cxx) {
    reformats::TokenLines lines;
    reformats::ReadTokenLines(source, dialect, lines);
    return lines;
}

// The lines' text is --tokens' own, as codeprintsum makes it in pieces.
std::string TokenText(const std::string &source, tokens::Dialect dialect) {
    // The buffer is sized for the whole source up front, because the calls below write through
    // bare pointers and cannot grow it.
    std::string out(tokens::TokenTextCapacity(source.size()), '\0');
    tokens::TokenText text = tokens::StartTokenText(dialect);
    auto *begin = reinterpret_cast<unsigned char *>(out.data());
    unsigned char *end = begin;
    // Seven bytes a call, so that tokens, literals and splices get cut between calls and `text`
    // has to carry the state across. A source of 16 bytes goes in as 7, 7 and 2; std::min keeps
    // the last piece inside the source. Each call writes from where the one before it stopped.
    for (std::size_t at = 0; at < source.size(); at += 7)
        end = tokens::NormalizeTokens(text, reinterpret_cast<const unsigned char *>(source.data()) + at,
                                      std::min<std::size_t>(7, source.size() - at), end);
    // Must follow the last piece: only now is it known that no more bytes come, and the end may
    // still move.
    end = tokens::FinishTokens(text, end);
    // Cuts off the unused zero bytes, which would otherwise make the comparison with the lines'
    // text fail.
    out.resize(static_cast<std::size_t>(end - begin));
    return out;
}

TEST(TokenChanges, LinesHoldTheTokenText) {
    const std::vector<std::string> sources = {
        "#include <a.h>\n#define F(x) (x + \\\n 1)\nint main() { return F(2) >> 1; }\n",
        "char *s = \"a\" \"b\" L\"c\";\n'unterminated\nx\n",
        "/* comment */ using std::a; auto r = R\"d(raw\n)d\";\n",
    };
    // The raw string and the using-declaration are read in C too: the two readers must agree there
    // as well, whatever tokens come out.
    for (const std::string &source : sources)
        for (const tokens::Dialect dialect : {tokens::Dialect::Cxx, tokens::Dialect::C})
            EXPECT_EQ(LinesOf(source, dialect).text, TokenText(source, dialect)) << source;
}

// Each line's source line is that of its first token, a directive's #,
// splices and comments counted as the lines they span.
TEST(TokenChanges, LinesKnowTheirSourceLines) {
    // Traced by source line: `int` is on 1, `a` on 2, `=` on 3 after the comment's end, `1` and
    // `;` on 4 after the splice, the #include on 5 and both braces on 6.
    const reformats::TokenLines lines = LinesOf("int\n  a /* one\ntwo */ = \\\n1;\n#include <b.h>\n{ }\n");
    std::vector<std::uint64_t> numbers;
    std::vector<reformats::LineKind> kinds;
    for (const reformats::TokenLine &line : lines.lines) {
        numbers.push_back(line.sourceLine);
        kinds.push_back(line.kind);
    }
    using K = reformats::LineKind;
    EXPECT_EQ(numbers, (std::vector<std::uint64_t>{1, 2, 3, 4, 4, 5, 6, 6}));
    EXPECT_EQ(kinds, (std::vector<K>{K::Code, K::Code, K::Code, K::Code, K::Brace, K::Include, K::Brace, K::Brace}));
    // One past the last line, since the text ends in its sixth newline. It is the line reported
    // for a side that runs out of tokens first.
    EXPECT_EQ(lines.endLine, 7u);
}

// One row of the table: `name` is what a failure prints, and `said` is compared with the whole
// string from Said.
struct Pair {
    const char *name;
    std::string before, after;
    std::string said;  // DescribeEdits, or "lines B A"
};

// Folds both outcomes of a comparison into one string, so that a row can expect either: the edits'
// description if formatter edits explain the whole difference, else the two lines where the sides
// part.
std::string Said(const reformats::TokenChange &change) {
    if (change.formatterEdits)
        return reformats::DescribeEdits(change.edits);
    return "lines " + std::to_string(change.lineBefore) + " " + std::to_string(change.lineAfter);
}

TEST(TokenChanges, SayWhatChanged) {
    const std::vector<Pair> pairs = {
        {"includes swapped", "#include <a.h>\n#include <b.h>\nint x;\n", "#include <b.h>\n#include <a.h>\nint x;\n",
         "includes reordered"},
        {"includes swapped across code, each where one stood", "#include <a.h>\nint x;\n#include \"b.h\"\n",
         "#include \"b.h\"\nint x;\n#include <a.h>\n", "includes reordered"},
        {"an include moved past code", "#include <a.h>\nint x;\n", "int x;\n#include <a.h>\n", "lines 1 1"},
        {"an include changed as well as moved", "#include <a.h>\n#include <b.h>\n", "#include <b.h>\n#include <c.h>\n",
         "lines 1 1"},
        {"an #include_next and an #import", "#include_next <a.h>\n#import <b.h>\n", "#import <b.h>\n#include_next <a.h>\n",
         "includes reordered"},
        {"a #define is no include", "#define A 1\n#define B 2\n", "#define B 2\n#define A 1\n", "lines 1 1"},
        {"using-declarations swapped", "using std::b;\nusing std::a;\nint y;\n", "using std::a;\nusing std::b;\nint y;\n",
         "using-declarations reordered"},
        {"a using-directive among them", "using namespace n;\nusing std::a;\n", "using std::a;\nusing namespace n;\n",
         "using-declarations reordered"},
        {"a using-declaration changed", "using std::a;\nusing std::b;\n", "using std::b;\nusing std::c;\n", "lines 1 1"},
        {"braces added", "int f(int x) {\n  if (x)\n    return 1;\n  return 0;\n}\n",
         "int f(int x) {\n  if (x) {\n    return 1;\n  }\n  return 0;\n}\n", "braces or semicolons only"},
        {"a semicolon taken out", "struct S { int a; };;\n", "struct S { int a; };\n", "braces or semicolons only"},
        {"digraphs for braces", "int f() <% return 1; %>\n", "int f() { return 1; }\n", "braces or semicolons only"},
        {"includes sorted and braces added", "#include <b.h>\n#include <a.h>\nvoid f() { if (x) g(); }\n",
         "#include <a.h>\n#include <b.h>\nvoid f() { if (x) { g(); } }\n",
         "includes reordered, braces or semicolons only"},
        {"all three", "#include <b.h>\n#include <a.h>\nusing std::b;\nusing std::a;\nvoid f() { if (x) g(); }\n",
         "#include <a.h>\n#include <b.h>\nusing std::a;\nusing std::b;\nvoid f() { if (x) { g(); } }\n",
         "includes reordered, using-declarations reordered, braces or semicolons only"},
        // The rule's price: a brace moved is set aside too, which --allow=braces
        // accepts knowingly.
        {"a brace moved", "void f() { g(); } h();\n", "void f() { g(); h(); }\n", "braces or semicolons only"},
        {"a token changed, lines apart", "int a;\nint b;\nint c;\n", "int a;\n\nint b;\nint d;\n", "lines 3 4"},
        {"the old side ends first", "int a;\n", "int a;\nint b;\n", "lines 2 2"},
        {"the new side ends first", "int a;\n\nint b;\n", "int a;\n", "lines 3 2"},
        {"a directive's argument", "#define X 1\n", "#define X 2\n", "lines 1 1"},
        {"a splice's lines counted", "int \\\na;\nint b;\n", "int a;\nint c;\n", "lines 3 2"},
    };
    for (const Pair &pair : pairs) {
        const reformats::TokenLines before = LinesOf(pair.before), after = LinesOf(pair.after);
        // A row whose sides have the same tokens would have no change to describe. ASSERT ends the
        // test there, while a wrong description below lets the later rows run.
        ASSERT_NE(before.text, after.text) << pair.name;
        EXPECT_EQ(Said(reformats::CompareTokens(before, after)), pair.said) << pair.name;
    }
}

// --allow: the edits named are set aside, and no others.
TEST(TokenChanges, SetAsideOnlyTheEditsAllowed) {
    // The two sides differ in include order and in braces at once, so allowing just one of these
    // must still leave a difference.
    const reformats::TokenLines before = LinesOf("#include <b.h>\n#include <a.h>\nvoid f() { if (x) g(); }\n");
    const reformats::TokenLines after = LinesOf("#include <a.h>\n#include <b.h>\nvoid f() { if (x) { g(); } }\n");
    struct Case {
        Edits allowed;
        bool same;
    };
    // Usings with braces fails because the include order still differs. All edits passes although
    // no using-declaration is present: allowing an edit doesn't require it to occur.
    const std::vector<Case> cases = {
        {0, false},
        {reformats::kIncludes, false},
        {reformats::kBraces, false},
        {reformats::kUsings | reformats::kBraces, false},
        {reformats::kIncludes | reformats::kBraces, true},
        {reformats::kAllEdits, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(reformats::SameBut(before, after, c.allowed), c.same) << c.allowed;
    // With nothing allowed, identical sides still count as the same.
    EXPECT_TRUE(reformats::SameBut(before, before, 0));
}

} // namespace
