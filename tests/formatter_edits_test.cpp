// SPDX-License-Identifier: MIT
// What git-reformats says changed between two sides of a file: the edits
// that formatters make, each as they make it, and the made-up edits that
// move code across a condition, a brace or a dependency, which are code
// changed. Each case states its sides and what must be said of them, read
// whole and read where they differ, as git-reformats reads them; sides of
// several hundred kilobytes are read so too.
#include "edits/formatter_edits.h"
#include "side_windows.h"

#include "tokens/units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using edits::Comparison;
using edits::Edits;

Comparison Compare(const std::string &before, const std::string &after,
                   tokens::Dialect dialect = tokens::Dialect::Cxx) {
    tokens::Units a, b;
    tokens::ReadUnits(before, dialect, true, a);
    tokens::ReadUnits(after, dialect, true, b);
    return edits::CompareSides(a, b, true);
}

// The sides read where they differ, as git-reformats reads them.
Comparison CompareWindows(const std::string &before, const std::string &after,
                          tokens::Dialect dialect = tokens::Dialect::Cxx) {
    tokens::Units a, b;
    reformats::ReadDifferingUnits(before, dialect, after, dialect, true, a, b);
    return edits::CompareSides(a, b, true);
}

enum class Code { Kept, Changed };
enum class Comments { Kept, Changed };

struct Case {
    std::string name, before, after;
    Edits made;
    Code code;
    Comments comments = Comments::Kept;
    tokens::Dialect dialect = tokens::Dialect::Cxx;
};

const std::vector<Case> kCases = {
    // Includes, within a block only.
    {"includes swapped", "#include <b.h>\n#include <a.h>\nint x;\n", "#include <a.h>\n#include <b.h>\nint x;\n",
     edits::kIncludes, Code::Kept},
    {"includes regrouped across a blank line", "#include <c.h>\n\n#include \"a.h\"\n#include <b.h>\n",
     "#include \"a.h\"\n\n#include <b.h>\n#include <c.h>\n", edits::kIncludes, Code::Kept},
    {"includes with their comments", "#include <b.h> // for b\n#include <a.h> /* for a */\n",
     "#include <a.h> /* for a */\n#include <b.h> // for b\n", edits::kIncludes, Code::Kept},
    {"an include across a comment line", "#include <b.h>\n// the rest\n#include <a.h>\n",
     "#include <a.h>\n// the rest\n#include <b.h>\n", 0, Code::Changed},
    {"a comment line between includes taken out", "#include <a.h>\n// c\n#include <b.h>\nint x;\n",
     "#include <a.h>\n#include <b.h>\nint x;\n", 0, Code::Kept, Comments::Changed},
    {"a comment line put between includes", "#include <a.h>\n#include <b.h>\n",
     "#include <a.h>\n/* c */\n#include <b.h>\n", 0, Code::Kept, Comments::Changed},
    {"an include across a condition", "#include <b.h>\n#ifdef X\n#include <a.h>\n#endif\n",
     "#include <a.h>\n#ifdef X\n#include <b.h>\n#endif\n", 0, Code::Changed},
    {"an include into a condition", "#include <a.h>\n#include <b.h>\n#ifdef X\n#endif\n",
     "#include <a.h>\n#ifdef X\n#include <b.h>\n#endif\n", 0, Code::Changed},
    // clang-format drops an include that the block repeats, to its comment.
    {"a duplicate include dropped", "#include <a.h>\n#include <b.h>\n#include <a.h>\n",
     "#include <a.h>\n#include <b.h>\n", edits::kIncludes, Code::Kept},
    {"an include dropped that no other repeats", "#include <a.h>\n#include <b.h>\n", "#include <a.h>\n", 0,
     Code::Changed},
    {"a duplicate dropped that its comment told apart", "#include <a.h> // one\n#include <a.h> // two\n",
     "#include <a.h> // one\n", 0, Code::Changed, Comments::Changed},
    {"an include of a macro stays where it stands", "#include <b.h>\n#include HEADER\n#include <a.h>\n",
     "#include <a.h>\n#include HEADER\n#include <b.h>\n", 0, Code::Changed},
    {"an include across code", "#include <b.h>\nint x;\n#include <a.h>\n", "#include <a.h>\nint x;\n#include <b.h>\n",
     0, Code::Changed},
    {"a #define's parenthesis glued, or not", "#define F(x) (x)\n", "#define F (x) (x)\n", 0, Code::Changed},
    {"a token moved out of a #define", "#define A\nint x;\n", "#define A int\nx;\n", 0, Code::Changed},
    // Using-declarations, and what is not one.
    {"using-declarations sorted", "using std::vector;\nusing std::string;\nint x;\n",
     "using std::string;\nusing std::vector;\nint x;\n", edits::kUsings, Code::Kept},
    {"using-declarations after a function's brace", "void f() {}\nusing a::c;\nusing a::b;\n",
     "void f() {}\nusing a::b;\nusing a::c;\n", edits::kUsings, Code::Kept},
    // clang-format drops a using-declaration that the block repeats, as it
    // drops an include.
    {"a duplicate using-declaration dropped", "using a::c;\nusing a::b;\nusing a::c;\nint x;\n",
     "using a::b;\nusing a::c;\nint x;\n", edits::kUsings, Code::Kept},
    {"a variable named using, in C", "void f(void) {\n  using += 1;\n  using -= 2;\n}\n",
     "void f(void) {\n  using -= 2;\n  using += 1;\n}\n", 0, Code::Changed, Comments::Kept, tokens::Dialect::C},
    {"alias declarations swapped", "using A = int;\nusing B = A;\n", "using B = A;\nusing A = int;\n", 0,
     Code::Changed},
    {"using-declarations across a blank line", "using std::vector;\n\nusing std::string;\n",
     "using std::string;\n\nusing std::vector;\n", 0, Code::Changed},
    {"a using-declaration dropped by its first name", "using a::b;\nusing a::b, a::c;\n", "using a::b;\n", 0,
     Code::Changed},
    {"a using-directive swapped", "using namespace std;\nusing a::b;\n", "using a::b;\nusing namespace std;\n", 0,
     Code::Changed},
    // Braces around single statements.
    {"braces added to an if", "void f() {\n  if (x) a();\n}\n", "void f() {\n  if (x) {\n    a();\n  }\n}\n",
     edits::kBraces, Code::Kept},
    {"braces taken from an if", "void f() {\n  if (x) {\n    a();\n  }\n}\n", "void f() {\n  if (x) a();\n}\n",
     edits::kBraces, Code::Kept},
    {"a brace that takes a statement into an if", "void f() {\n  if (x) a();\n  b();\n}\n",
     "void f() {\n  if (x) {\n    a();\n    b();\n  }\n}\n", 0, Code::Changed},
    {"a brace that takes a statement out of an if", "void f() {\n  if (x) {\n    a();\n    b();\n  }\n}\n",
     "void f() {\n  if (x) {\n    a();\n  }\n  b();\n}\n", 0, Code::Changed},
    {"braces on else and else if", "void f() {\n  if (x) a(); else if (y) b(); else c();\n}\n",
     "void f() {\n  if (x) {\n    a();\n  } else if (y) {\n    b();\n  } else {\n    c();\n  }\n}\n",
     edits::kBraces, Code::Kept},
    {"braces on nested statements", "void f() {\n  while (x) if (y) for (;;) z();\n}\n",
     "void f() {\n  while (x) {\n    if (y) {\n      for (;;) {\n        z();\n      }\n    }\n  }\n}\n",
     edits::kBraces, Code::Kept},
    {"braces on do", "void f() {\n  do x++; while (y);\n}\n", "void f() {\n  do {\n    x++;\n  } while (y);\n}\n",
     edits::kBraces, Code::Kept},
    {"braces around an if constexpr", "void f() {\n  while (y) if constexpr (x) a(); else b();\n}\n",
     "void f() {\n  while (y) {\n    if constexpr (x) a(); else b();\n  }\n}\n", edits::kBraces, Code::Kept},
    // A statement that a macro ends without a semicolon runs into the
    // brace after it: it is no body that can be read, and stays as it
    // stands.
    {"a body that runs into a brace", "void f() {\n  if (x) LOG(y)\n}\nvoid g() {\n  if (z) h();\n}\n",
     "void f() {\n  if (x) LOG(y)\n}\nvoid g() {\n  if (z) {\n    h();\n  }\n}\n", edits::kBraces, Code::Kept},
    {"an else with no statement before it", "void f() {\n  if (x) else b();\n}\n",
     "void f() {\n  if (x) else {\n    b();\n  }\n}\n", edits::kBraces, Code::Kept},
    {"braces before a comment", "void f() {\n  if (x) // when x\n    a();\n}\n",
     "void f() {\n  if (x) { // when x\n    a();\n  }\n}\n", edits::kBraces, Code::Kept},
    {"else { if } made else if", "void f() {\n  if (x) a();\n  else {\n    if (y) b();\n  }\n}\n",
     "void f() {\n  if (x) a();\n  else if (y) b();\n}\n", edits::kBraces, Code::Kept},
    {"braces that the else after them needs", "void f() {\n  if (x) {\n    if (y) a();\n  } else b();\n}\n",
     "void f() {\n  if (x)\n    if (y) a();\n  else b();\n}\n", 0, Code::Changed},
    {"a switch's body is its own", "void f() {\n  switch (x) {\n  case 1: g();\n  }\n}\n",
     "void f() {\n  switch (x)\n  case 1: g();\n}\n", 0, Code::Changed},
    {"a brace attached before a comment", "void f() // why\n{\n  g();\n}\n", "void f() { // why\n  g();\n}\n", 0,
     Code::Kept},
    // uncrustify 0.72's braces around a brace-initialized statement.
    {"a semicolon left out of the braces", "int f() {\n  if (x) return {};\n  return 1;\n}\n",
     "int f() {\n  if (x) {\n    return {}\n  };\n  return 1;\n}\n", 0, Code::Changed},
    {"braces across a condition", "void f() {\n  if (x)\n#ifdef A\n    a();\n#endif\n  b();\n}\n",
     "void f() {\n  if (x) {\n#ifdef A\n    a();\n#endif\n  }\n  b();\n}\n", 0, Code::Changed},
    {"braces in a #define", "#define F(x) if (x) g(); else h();\n", "#define F(x) if (x) { g(); } else { h(); }\n",
     edits::kBraces, Code::Kept},
    {"a #define's brace that takes a statement in", "#define F(x) if (x) g(); h();\n",
     "#define F(x) if (x) { g(); h(); }\n", 0, Code::Changed},
    // An object-like macro's body starts at its parenthesis.
    {"a semicolon after an object-like macro's parenthesis", "#define F (x);\n", "#define F (x)\n", 0, Code::Changed},
    // Semicolons that do nothing, and those that end declarations.
    {"a semicolon after a function's body", "void f() {};\nint x;\n", "void f() {}\nint x;\n", edits::kBraces,
     Code::Kept},
    {"a semicolon after a namespace", "namespace a {\nint x;\n};\n", "namespace a {\nint x;\n}\n", edits::kBraces,
     Code::Kept},
    {"a doubled semicolon", "void f() {\n  g();;\n}\n", "void f() {\n  g();\n}\n", edits::kBraces, Code::Kept},
    {"a semicolon after a try block", "void f() {\n  try {\n    g();\n  } catch (...) {\n  };\n}\n",
     "void f() {\n  try {\n    g();\n  } catch (...) {\n  }\n}\n", edits::kBraces, Code::Kept},
    {"a semicolon after a labelled block", "void f() {\nx:\n  {};\n}\n", "void f() {\nx:\n  {}\n}\n", edits::kBraces,
     Code::Kept},
    // A #define's body is read as a function's, where no namespace stands.
    {"a semicolon after a namespace that a #define opens", "#define N namespace n { int a; };\n",
     "#define N namespace n { int a; }\n", 0, Code::Changed},
    {"a semicolon after a class", "struct S {};\n", "struct S {}\n", 0, Code::Changed},
    {"a semicolon after a lambda", "auto f = [] {};\n", "auto f = [] {}\n", 0, Code::Changed},
    {"a semicolon after an initializer", "int a[] = {1, 2};\n", "int a[] = {1, 2}\n", 0, Code::Changed},
    // C has no namespaces: namespace is a name there.
    {"a semicolon after an initializer named namespace, in C", "int namespace[] = {1, 2};\n",
     "int namespace[] = {1, 2}\n", 0, Code::Changed, Comments::Kept, tokens::Dialect::C},
    {"the same in a function, in C", "void f(void) {\n  int namespace[] = {1, 2};\n}\n",
     "void f(void) {\n  int namespace[] = {1, 2}\n}\n", 0, Code::Changed, Comments::Kept, tokens::Dialect::C},
    // Namespace comments, after the braces that close namespaces only.
    {"a namespace comment added", "namespace a {\nint x;\n}\n", "namespace a {\nint x;\n} // namespace a\n",
     edits::kNamespaceComments, Code::Kept},
    {"a namespace comment mended", "namespace a {\nint x;\n}  // namespace b\n",
     "namespace a {\nint x;\n}  // end of namespace a\n", edits::kNamespaceComments, Code::Kept},
    {"a namespace comment after };", "namespace a {\nint x;\n};\n", "namespace a {\nint x;\n}; // namespace a\n",
     edits::kNamespaceComments, Code::Kept},
    {"an anonymous namespace's comment", "namespace {\nint x;\n}\n", "namespace {\nint x;\n} // namespace\n",
     edits::kNamespaceComments, Code::Kept},
    {"a comment after a function's brace", "void f() {\n}\n", "void f() {\n} // namespace f\n", 0, Code::Kept,
     Comments::Changed},
    {"another comment after a namespace", "namespace a {\nint x;\n}\n",
     "namespace a {\nint x;\n} // the end of the tools\n", 0, Code::Kept, Comments::Changed},
    {"a namespace comment that says more", "namespace a {\nint x;\n}\n",
     "namespace a {\nint x;\n} // namespace a ends here\n", 0, Code::Kept, Comments::Changed},
    {"a namespace comment on the line after the brace", "namespace a {\nint x;\n}\n",
     "namespace a {\nint x;\n}\n// namespace a\n", 0, Code::Kept, Comments::Changed},
    {"a comment after a function with a parameter named namespace, in C", "void f(int namespace) {\n  g();\n}\n",
     "void f(int namespace) {\n  g();\n} // namespace\n", 0, Code::Kept, Comments::Changed, tokens::Dialect::C},
    // Comments by their words.
    {"a comment re-wrapped", "// one two three\nint x;\n", "// one two\n// three\nint x;\n", 0, Code::Kept},
    {"a block comment as a line comment", "/* one two */ int x;\n", "// one two\nint x;\n", 0, Code::Kept},
    {"stars that begin words", "/* The *ptr, and\n * more. */\nint x;\n", "/* The\n *  *ptr, and more.\n */\nint x;\n",
     0, Code::Kept},
    {"documentation markers", "/// one\n/** two\n * three\n */\nint x;\n", "// one\n/* two three */\nint x;\n", 0,
     Code::Kept},
    {"a word of a comment changed", "// licensed under the GPL\nint x;\n", "// licensed under MIT\nint x;\n", 0,
     Code::Kept, Comments::Changed},
    // And plain code.
    {"a token changed", "int x = 1;\n", "int x = 2;\n", 0, Code::Changed},
};

void ExpectSaid(const Case &c, const Comparison &got, const char *read) {
    EXPECT_EQ(got.made, c.made) << c.name << ", " << read;
    EXPECT_EQ(got.codeChanged, c.code == Code::Changed) << c.name << ", " << read;
    EXPECT_EQ(got.commentsChanged, c.comments == Comments::Changed) << c.name << ", " << read;
}

TEST(FormatterEdits, SaysWhatEachEditIs) {
    for (const Case &c : kCases) {
        ExpectSaid(c, Compare(c.before, c.after, c.dialect), "read whole");
        ExpectSaid(c, CompareWindows(c.before, c.after, c.dialect), "read where the sides differ");
        // Each side against itself: nothing to say.
        const Comparison same = Compare(c.before, c.before, c.dialect);
        EXPECT_EQ(same.made, 0u) << c.name;
        EXPECT_FALSE(same.codeChanged || same.commentsChanged) << c.name;
    }
}

std::string Repeated(const std::string &line, int times) {
    std::string text;
    for (int i = 0; i < times; i++)
        text += line;
    return text;
}

// An include block that begins with <x.h> and ends with it again, the
// second 256 KB after the first one's line feed: the window that
// git-reformats reads before the line that differs begins on the first.
const std::size_t kSecondInclude = 14 + 256 * 1024;

std::string LongIncludeBlock() {
    std::string block = "#include <x.h>\n";
    for (int i = 10000; block.size() + 40 <= kSecondInclude; i++)
        block += "#include <f" + std::to_string(i) + ".h>\n";
    block += "#include <" + std::string(kSecondInclude - block.size() - 14, 'g') + ".h>\n";
    return block + "#include <x.h>\n";
}

// Sides larger than the context that git-reformats reads about the place
// where they differ: what is said is what the whole sides say, stated
// here.
TEST(FormatterEdits, SaysTheSameOfLargeSidesReadWhereTheyDiffer) {
    const std::string fillers = Repeated("// filler comment\n", 5000);
    const std::string declarations = Repeated("int abcdefghijk;\n", 5000);
    const std::string block = LongIncludeBlock();
    ASSERT_EQ(block.rfind("#include <x.h>"), kSecondInclude);
    const std::vector<Case> cases = {
        // The first <x.h> stands where the window begins, and must be in
        // it for the second to be a duplicate.
        {"a duplicate include dropped 256 KB after the first", block + "int x;\n",
         block.substr(0, block.size() - 15) + "int x;\n", edits::kIncludes, Code::Kept},
        // A comment opened at the start takes in lines that both sides
        // hold alike: where it is open, the reading cannot stop early.
        {"a comment that takes in code", "int a;\n" + fillers + "// end */ int c;\nint b;\n",
         "int a; /*\n" + fillers + "// end */ int c;\nint b;\n", 0, Code::Changed, Comments::Changed},
        {"braces at the start of a long side", "void f(){if(x)a();}\n" + declarations,
         "void f() {\n  if (x) {\n    a();\n  }\n}\n" + declarations, edits::kBraces, Code::Kept},
        {"braces that the else after them needs, in a long side",
         "void f() {\n  if (x) {\n    if (y) a();\n  }\n  else b();\n}\n" + declarations,
         "void f() {\n  if (x)\n    if (y) a();\n  else b();\n}\n" + declarations, 0, Code::Changed},
    };
    for (const Case &c : cases) {
        ExpectSaid(c, Compare(c.before, c.after), "read whole");
        ExpectSaid(c, CompareWindows(c.before, c.after), "read where the sides differ");
    }
    const Comparison comment = CompareWindows(cases[1].before, cases[1].after);
    EXPECT_EQ(comment.codeBefore, 5003u);
    EXPECT_EQ(comment.codeAfter, 5002u);
    EXPECT_EQ(comment.commentsBefore, 2u);
}

// The lines of the first edit that stops the commit: past the edits that
// formatters make, whatever they are.
TEST(FormatterEdits, SaysWhereTheFirstOtherEditIs) {
    const Comparison c = Compare("#include <b.h>\n#include <a.h>\nint f() {\n  if (x) return 1;\n  return 2;\n}\n",
                                 "#include <a.h>\n#include <b.h>\n\nint f() {\n  if (x) {\n    return 1;\n  }\n"
                                 "  return 3;\n}\n");
    EXPECT_EQ(c.made, edits::kIncludes);
    EXPECT_TRUE(c.codeChanged);
    EXPECT_EQ(c.codeBefore, 5u);
    EXPECT_EQ(c.codeAfter, 8u);
    const Comparison words = Compare("int x; // one\n// two three\n", "int x;\n// one two\n// four\n");
    EXPECT_FALSE(words.codeChanged);
    EXPECT_TRUE(words.commentsChanged);
    EXPECT_EQ(words.commentsBefore, 2u);
    EXPECT_EQ(words.commentsAfter, 3u);
}

TEST(FormatterEdits, DescribesEdits) {
    EXPECT_EQ(edits::DescribeEdits(edits::kIncludes | edits::kBraces),
              "includes reordered, braces or semicolons only");
    EXPECT_EQ(edits::DescribeEdits(edits::kNamespaceComments), "namespace comments");
}

} // namespace
