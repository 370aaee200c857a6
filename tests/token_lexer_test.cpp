// SPDX-License-Identifier: MIT
// The token lexer of codeprintsum --tokens, in process: the text that it
// writes for each rule, which edits keep it and which change it, and the
// same text however the input is cut into pieces.
#include "test_text.h"
#include "token_text_of.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Case {
    const char *what;
    std::string input;
    std::string text;
};

// What each rule writes, a token a line, a directive a line.
TEST(TokenLexer, WritesEachTokenAsACompilerReadsIt) {
    const Case cases[] = {
        {"blanks and comments separate", "int  x /* c */ =\t1 ;// end\n", "int\nx\n=\n1\n;\n"},
        {"a comment joins nothing", "a/**/b", "a\nb\n"},
        {"splices go everywhere", "in\\\nt x = 1\\\r\n2;", "int\nx\n=\n12\n;\n"},
        {"a splice forgives blanks after the backslash", "a\\  \nb", "ab\n"},
        {"a splice continues a line comment", "// a \\\nb\nc", "c\n"},
        {"pp-numbers", "1.e+5 0x1p-3 1'000 .5e-2 1..2 0xE+1", "1.e+5\n0x1p-3\n1'000\n.5e-2\n1..2\n0xE+1\n"},
        {"a quote that is no digit separator", "1' '", "1\n' '\n"},
        {"longest punctuators", "a+++b ->* <=> ... :: .* %:%: <<= >>=",
         "a\n++\n+\nb\n->*\n<=>\n...\n::\n.*\n%:%:\n<<=\n>>=\n"},
        {"two dots are two tokens", "a..b", "a\n.\n.\nb\n"},
        {"digraphs as spelled", "<% <: :> %> %:", "<%\n<:\n:>\n%>\n%:\n"},
        {"<:: is < :: unless : or > follows", "x<::y> a<::>b c<:::d", "x\n<\n::\ny\n>\na\n<:\n:>\nb\nc\n<:\n::\nd\n"},
        {">> is two tokens", "a >> b >>= c", "a\n>\n>\nb\n>>=\nc\n"},
        {"literals keep their bytes", "'a' L'b' u8'c' \"x  y\" u8\"z\" U\"w\"",
         "'a'\nL'b'\nu8'c'\n\"x  y\"\nu8\"z\"\nU\"w\"\n"},
        {"escaped quotes", "'\\'' \"\\\"\" '\\\\' x", "'\\''\n\"\\\"\"\n'\\\\'\nx\n"},
        {"adjacent strings join", "\"ab\" /* */ \"cd\"\n\"ef\"", "\"abcdef\"\n"},
        {"an escape that would run on is kept apart", "\"\\x1\" \"2\" \"\\12\" \"3\" \"\\123\" \"4\" \"\\x1\" \"g\"",
         "\"\\x1\"\"2\\12\"\"3\\1234\\x1g\"\n"},
        {"an empty literal between", "\"\\x1\" \"\" \"2\"", "\"\\x1\"\"2\"\n"},
        {"strings of another prefix stay apart", "\"a\" L\"b\" L\"c\"", "\"a\"\nL\"bc\"\n"},
        {"raw strings keep splices and never join", "R\"x(a\\\nb)\"y)x\" \"c\"", "R\"x(a\\\nb)\"y)x\"\n\"c\"\n"},
        {"suffixes", "\"a\"_x \"b\"s \"c\"sv \"d\"PRId64 'e'_y 'f's", "\"a\"_x\n\"b\"s\n\"c\"sv\n\"d\"\nPRId64\n'e'_y\n'f'\ns\n"},
        {"a suffix ends the run", "\"a\" \"b\"_x \"c\"", "\"ab\"_x\n\"c\"\n"},
        {"directives are lines", "#define A 1\nint x;\n  #  if A\n#endif", "# define A 1\nint\nx\n;\n# if A\n# endif\n"},
        {"a # not first on its line", "a # b\n", "a\n#\nb\n"},
        {"a comment before # leaves it first", "/* c */ # define B\n/*\n*/ #define C\n", "# define B\n# define C\n"},
        {"a comment across lines does not end a directive", "#define D 1 /*\n*/ + 2\nx", "# define D 1 + 2\nx\n"},
        {"a splice does not end a directive", "#define E 1 \\\n + 2\nx", "# define E 1 + 2\nx\n"},
        {"function-like macros", "#define F(x) x\n#define G (x)\n#define H/**/(x)\n#define I\\\n(x)\n",
         "# define F( x ) x\n# define G ( x )\n# define H ( x )\n# define I( x )\n"},
        {"header names", "#include <a b.h>\n# include_next <c>\n#include \"d e.h\"\n", "# include <a b.h>\n# include_next <c>\n# include \"d e.h\"\n"},
        {"a string in a directive ends with it", "#define S \"a\"\n\"b\"", "# define S \"a\"\n\"b\"\n"},
        {"characters beyond ASCII are part of words", "caf\xc3\xa9 = \xce\xbb;", "caf\xc3\xa9\n=\n\xce\xbb\n;\n"},
        {"names by code point", "a\\u00e9b \\U0001F600", "a\\u00e9b\n\\U0001F600\n"},
        {"a stray byte is a token", "a@b`c\\d", "a\n@\nb\n`\nc\n\\\nd\n"},
        {"an unterminated comment runs to the end", "a /* b\nc", "a\n"},
        {"an unterminated string ends at its line end", "a \"b\nc d", "a\n\"b\nc\nd\n"},
        {"an unterminated raw string runs to the end", "R\"(a\nb", "R\"(a\nb\n"},
        {"an unterminated character literal runs to the end", "x = 'y;\nz", "x\n=\n'y;\nz\n"},
        {"nothing", "", ""},
        {"only layout", " \n\t/* */\n", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TokenText(c.input), c.text) << c.what;
}

// Pairs of texts: the same tokens whatever their layout, and different
// tokens where the boundaries between them differ.
TEST(TokenLexer, LayoutKeepsTheTextAndTokensChangeIt) {
    struct Pair {
        const char *what;
        std::string a, b;
        bool same;
    };
    const Pair pairs[] = {
        {"re-indented", "int f(int a){return a+1;}", "int\nf (int a)\n{\n    return a + 1;\n}\n", true},
        {"comments edited", "x = 1; // one", "x = /* the */ 1;", true},
        {"a long string split", "p(\"hello, world\");", "p(\"hello, \"\n  \"world\");", true},
        {"template closers", "A<B<int>> x;", "A<B<int> > x;", true},
        {"# define spaced", "#define A 1", "  #   define   A   1", true},
        {"a++b is not a+ +b", "a++b", "a+ +b", false},
        {"an escape that runs on", "\"\\x1\" \"2\"", "\"\\x12\"", false},
        {"an octal escape that runs on", "\"\\1\" \"2\"", "\"\\12\"", false},
        {"a directive's line end", "#define A 1\nint x;", "#define A 1 int x;", false},
        {"a function-like macro", "#define F(x) x", "#define F (x) x", false},
        {"a pp-number", "1.e+5", "1.e + 5", false},
        {"a digit separator", "1'000", "1 '000'", false},
        {"blanks in a string", "\"a b\"", "\"a  b\"", false},
        {"a suffix", "\"a\"s", "\"a\" s", false},
        {"include order", "#include <a.h>\n#include <b.h>\n", "#include <b.h>\n#include <a.h>\n", false},
    };
    for (const Pair &p : pairs)
        EXPECT_EQ(TokenText(p.a) == TokenText(p.b), p.same) << p.what << "\n" << TokenText(p.a) << "--\n" << TokenText(p.b);
}

// Bytes that steer the lexer: quotes, escapes, splices, comment marks,
// prefixes, the punctuators that wait for more.
const std::string kTokenAlphabet = "abLuUR8x_09 \t\n\r\\\"'/*#<>:.%+-=()e'\xc3";

// However the input is cut, the text is the same: every state waits for
// its next byte across the cut.
TEST(TokenLexer, TheSameTextWhateverThePieces) {
    std::mt19937 random(20261218);
    const std::string fixed[] = {
        "#define F(x) \"a\\x1\" \"2\" R\"d(x)d\" u8'c' a<::b> 1'000e+5 %:%: \\\n/**/ // c\\\n",
        "\"a\"s \"b\"_x L\"c\" L\"d\" #include <e.h>\n#include <f g>\n'\\'' \"\\\"\" a\\u00e9",
    };
    std::vector<std::string> inputs(std::begin(fixed), std::end(fixed));
    for (int i = 0; i < 300; i++)
        inputs.push_back(RandomText(random, 1 + random() % 300, kTokenAlphabet));
    for (const std::string &input : inputs) {
        const std::string whole = TokenText(input);
        for (std::size_t piece : {1, 2, 3, 5, 7, 16})
            ASSERT_EQ(TokenText(input, piece), whole) << "pieces of " << piece << " of " << testing::PrintToString(input);
    }
}

// The text of a text is itself: every token, written on its own line or
// in its directive's line, is read back as the same token.
TEST(TokenLexer, ItsTextIsItsOwnText) {
    const std::string inputs[] = {
        "#define F(x) (x >> 1)\nint a<::b> = \"\\x1\" \"2\" L\"c\" R\"(d\n)\";\n#include <e f.h>\n",
        "template <class T> using V = A<B<T>>; auto s = \"a\"_x + 'b' + 1'0.e+5 + u8\"c\" \"d\";",
        "#if A // c\n%:define G(y) y ## y\n#endif\n x = a ->* b <=> c ... ;",
    };
    for (const std::string &input : inputs)
        EXPECT_EQ(TokenText(TokenText(input)), TokenText(input)) << input;
}

} // namespace
