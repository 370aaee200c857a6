// SPDX-License-Identifier: MIT
// The text of --tokens, in process: what each rule writes, as C++ and as
// C, which edits keep the text and which change it, and the same text
// however the input is cut into pieces.
#include "test_text.h"
#include "token_text_of.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Feeds small sources to the token lexer through TokenText and checks the text that comes back,
// which has one token or one directive to a line. The C++ and C tables give the exact text and go
// through ExpectCases; the pairs only compare the texts of two inputs with each other. The last
// two tests need no written answer: one cuts the same input into pieces of several sizes, the
// other feeds a text back in and expects it unchanged. No test leaves state for another, so their
// order does not matter.
struct Case {
    // Printed when the row fails. ExpectCases reports its own line for any row, so this label is
    // what tells which row broke; keep it distinct within a table.
    const char *what;
    // A std::string, so that it can hold a NUL: the NUL row passes the length 3, since "a\0b" on
    // its own would stop after the a. Some spellings serve the compiler of this test and not the
    // lexer: ?\? keeps it from seeing a trigraph, and a literal broken after \x80 keeps the b that
    // follows out of the escape.
    std::string input;
    // The whole expected output. A token's line ends in \n even if the input does not, so "ab"
    // split by a splice gives "ab\n", while layout alone gives nothing. In a directive one blank
    // stands between tokens, except before the parenthesis of a function-like macro: "#define F(x)
    // x" gives "# define F( x ) x", but "#define G (x)" gives "# define G ( x )". That missing
    // blank is what keeps the two kinds of macro apart.
    std::string text;
};

// The dialect holds for the whole table, so a rule that differs between C and C++ needs a row in
// each. The checks are EXPECT and not ASSERT: a failing row does not hide those after it.
void ExpectCases(const std::vector<Case> &cases, tokens::Dialect dialect) {
    for (const Case &c : cases) {
        // The second argument is the size of the pieces the input is cut into. 65536 is far longer
        // than any row, so the lexer gets the input whole here; the size of 1 below puts a cut
        // inside each splice, CRLF and two-byte marker.
        EXPECT_EQ(TokenText(c.input, 65536, dialect), c.text) << c.what;
        // Cut anywhere, the text is the same.
        EXPECT_EQ(TokenText(c.input, 1, dialect), c.text) << c.what << ", a byte at a time";
    }
}

// What each rule writes, a token a line, a directive a line.
TEST(TokenLexer, WritesEachTokenAsACompilerReadsIt) {
    // Limits are tested from both sides: 16 bytes make a raw string's delimiter and 17 do not; a
    // backslash after 1' may have 64 blanks before its line end and still be a splice, giving 1'a,
    // but with 65 the number ends at 1 and a literal begins. Joined strings keep "" where an
    // escape would take in the next byte: "\x1" "2" becomes "\x1""2", since \x12 is another
    // character, while "\123" "4" becomes "\1234", since an octal escape stops at three digits.
    ExpectCases(
        {
            {"blanks and comments separate", "int  x /* c */ =\t1 ;// end\n", "int\nx\n=\n1\n;\n"},
            {"NUL separates", std::string("a\0b", 3), "a\nb\n"},
            {"a comment joins nothing", "a/**/b", "a\nb\n"},
            {"splices go everywhere", "in\\\nt x = 1\\\r\n2;", "int\nx\n=\n12\n;\n"},
            {"a splice forgives any blanks", "a\\ \t\v\f                    \nb", "ab\n"},
            {"a splice ends at CR, CRLF or LFCR", "a\\\rb\\\r\nc\\\n\rd\\\n\ne", "abcd\ne\n"},
            {"a splice continues a line comment", "// a \\\nb\nc", "c\n"},
            {"a splice between * and / ends a comment", "a /* b *\\  \n/ c", "a\nc\n"},
            {"a backslash before a backslash is one", "a\\\\\nb", "a\n\\\nb\n"},
            {"and stays one, whatever follows the splice after it", "a\\\\\n\nb", "a\n\\\nb\n"},
            {"pp-numbers", "1.e+5 0x1p-3 0x1P-3 1'000 0xFF'FF .5e-2 1..2 0xE+1 1e+e+5",
             "1.e+5\n0x1p-3\n0x1P-3\n1'000\n0xFF'FF\n.5e-2\n1..2\n0xE+1\n1e+e+5\n"},
            {"a sign after p only in a hexadecimal number", "1P+3 1p-2", "1P\n+\n3\n1p\n-\n2\n"},
            {"no sign after a digit separator", "1'e+5", "1'e\n+\n5\n"},
            {"no $ in a number", "1$", "1\n$\n"},
            {"a quote that is no digit separator", "1' '", "1\n' '\n"},
            {"and the blanks of the literal that it begins are kept", "1'\\\t\vb' 1'\\ \na'", "1\n'\\\t\vb'\n1'a\n'\n"},
            {"a backslash after it is read as the literal's, up to 64 blanks",
             "1'\\" + std::string(64, ' ') + "\na 1'\\" + std::string(65, ' ') + "\nb",
             "1'a\n1\n'\\" + std::string(65, ' ') + "\nb\n"},
            {"longest punctuators", "a+++b ->* <=> ... :: .* %:%: <<= >>= ^= |= &= %=",
             "a\n++\n+\nb\n->*\n<=>\n...\n::\n.*\n%:%:\n<<=\n>>=\n^=\n|=\n&=\n%=\n"},
            {"two dots are two tokens", "a..b", "a\n.\n.\nb\n"},
            {"no trigraphs, even where one would end a punctuator", "a#?\?=b |?\?! ?\?/\nc",
             "a\n#\n?\n?\n=\nb\n|\n?\n?\n!\n?\n?\n/\nc\n"},
            {"digraphs as spelled", "<% <: :> %> %: %:%", "<%\n<:\n:>\n%>\n%:\n%:\n%\n"},
            {"<:: is < :: unless : or > follows", "x<::y> a<::>b c<:::d",
             "x\n<\n::\ny\n>\na\n<:\n:>\nb\nc\n<:\n::\nd\n"},
            {">> is two tokens", "a >> b >>= c", "a\n>\n>\nb\n>>=\nc\n"},
            {"literals keep their bytes", "'a' L'b' u8'c' \"x  y\" u8\"z\" U\"w\"",
             "'a'\nL'b'\nu8'c'\n\"x  y\"\nu8\"z\"\nU\"w\"\n"},
            {"escaped quotes", "'\\'' \"\\\"\" '\\\\' x", "'\\''\n\"\\\"\"\n'\\\\'\nx\n"},
            {"adjacent strings join", "\"ab\" /* */ \"cd\"\n\"ef\"", "\"abcdef\"\n"},
            {"an escape that would run on is kept apart",
             "\"\\x1\" \"2\" \"\\12\" \"3\" \"\\123\" \"4\" \"\\x1\" \"g\"", "\"\\x1\"\"2\\12\"\"3\\1234\\x1g\"\n"},
            {"a hexadecimal escape runs on into a letter", "\"\\x1\" \"a\" \"\\x\" \"F\"", "\"\\x1\"\"a\\x\"\"F\"\n"},
            {"an octal escape runs on into no 8", "\"\\1\" \"8\" \"\\1\" \"7\"", "\"\\18\\1\"\"7\"\n"},
            {"an empty literal between", "\"\\x1\" \"\" \"2\"", "\"\\x1\"\"2\"\n"},
            {"strings of another prefix stay apart", "\"a\" L\"b\" L\"c\"", "\"a\"\nL\"bc\"\n"},
            {"raw strings keep splices and never join", "R\"x(a\\\nb)\"y)x\" \"c\"", "R\"x(a\\\nb)\"y)x\"\n\"c\"\n"},
            {"raw strings of each prefix", "u8R\"(a)\" LR\"(b)\" uR\"(c)\" UR\"(d)\"",
             "u8R\"(a)\"\nLR\"(b)\"\nuR\"(c)\"\nUR\"(d)\"\n"},
            {"a raw string's body may hold )", "R\"(f(x))\" a R\"x())x\" b R\"ab()a)ab\" c",
             "R\"(f(x))\"\na\nR\"x())x\"\nb\nR\"ab()a)ab\"\nc\n"},
            {"a delimiter of 16 bytes", "R\"abcdefghijklmnop(a)b\" c)abcdefghijklmnop\" d",
             "R\"abcdefghijklmnop(a)b\" c)abcdefghijklmnop\"\nd\n"},
            {"no delimiter of 17 bytes: to the next \"", "R\"abcdefghijklmnopq(a)b\" c)abcdefghijklmnopq\"",
             "R\"abcdefghijklmnopq(a)b\"\nc\n)\nabcdefghijklmnopq\n\"\n"},
            {"no delimiter with a backslash: to the next \"", "R\"a\\b(x)\" y)a\\b\"",
             "R\"a\\b(x)\"\ny\n)\na\n\\\nb\n\"\n"},
            {"no splice in a delimiter", "R\"a\\\nb(x)\" y)ab\"", "R\"a\\\nb(x)\"\ny\n)\nab\n\"\n"},
            {"no splice after a raw string's )", "R\"x(a)\\\nx\" b)x\" z", "R\"x(a)\\\nx\" b)x\"\nz\n"},
            {"a splice in a raw string's prefix goes", "u8\\\nR\\\n\"(a)\" z", "u8R\"(a)\"\nz\n"},
            {"raw string suffixes", "R\"x(a)x\"_s R\"x(b)x\"s", "R\"x(a)x\"_s\nR\"x(b)x\"s\n"},
            {"suffixes", "\"a\"_x \"b\"s \"c\"sv \"d\"PRId64 'e'_y 'f's \"g\"ms \"h\"min \"i\"svx",
             "\"a\"_x\n\"b\"s\n\"c\"sv\n\"d\"\nPRId64\n'e'_y\n'f'\ns\n\"g\"ms\n\"h\"min\n\"i\"\nsvx\n"},
            {"a suffix takes no $", "\"a\"s$", "\"a\"s\n$\n"},
            {"suffixes beyond ASCII", "\"a\"\xc3\xa9 'b'\\u00e9", "\"a\"\xc3\xa9\n'b'\\u00e9\n"},
            {"'' takes no suffix", "''_x", "''\n_x\n"},
            {"a suffix ends the run", "\"a\" \"b\"_x \"c\"", "\"ab\"_x\n\"c\"\n"},
            {"directives are lines", "#define A 1\nint x;\n  #  if A\n#endif",
             "# define A 1\nint\nx\n;\n# if A\n# endif\n"},
            {"a lone CR ends a directive", "#define A 1\rint x;", "# define A 1\nint\nx\n;\n"},
            {"a null directive", "#\n# \nx", "#\n#\nx\n"},
            {"a # not first on its line", "a # b\n", "a\n#\nb\n"},
            {"a comment before # leaves it first", "/* c */ # define B\n/*\n*/ #define C\n",
             "# define B\n# define C\n"},
            {"a comment across lines does not end a directive", "#define D 1 /*\n*/ + 2\nx", "# define D 1 + 2\nx\n"},
            {"a splice does not end a directive", "#define E 1 \\\n + 2\nx", "# define E 1 + 2\nx\n"},
            {"function-like macros", "#define F(x) x\n#define G (x)\n#define H/**/(x)\n#define I\\\n(x)\n",
             "# define F( x ) x\n# define G ( x )\n# define H ( x )\n# define I( x )\n"},
            {"header names", "#include <a b.h>\n# include_next <c>\n#import <d e.h>\n#include \"f g.h\"\n",
             "# include <a b.h>\n# include_next <c>\n# import <d e.h>\n# include \"f g.h\"\n"},
            {"a header name ends at its line end", "#include <a b\nc>", "# include <a b\nc\n>\n"},
            {"a splice in a header name goes", "#include <a\\\nb.h>", "# include <ab.h>\n"},
            {"a < elsewhere is no header name", "#if a <b> c\nx <y.h>", "# if a < b > c\nx\n<\ny\n.\nh\n>\n"},
            {"a string in a directive ends with it", "#define S \"a\"\n\"b\"", "# define S \"a\"\n\"b\"\n"},
            {"characters beyond ASCII are part of words",
             "caf\xc3\xa9 = \xce\xbb; a\x80"
             "b \x80x",
             "caf\xc3\xa9\n=\n\xce\xbb\n;\na\x80"
             "b\n\x80x\n"},
            {"names by code point", "a\\u00e9b \\U0001F600 1\\u00e9", "a\\u00e9b\n\\U0001F600\n1\\u00e9\n"},
            {"a backslash that names no code point", "x\\u12g \\u00e", "x\n\\\nu12g\n\\\nu00e\n"},
            {"a stray byte is a token", "a@b`c\\d", "a\n@\nb\n`\nc\n\\\nd\n"},
            {"a byte-order mark at the start goes", "\xef\xbb\xbf#define F(x) (x)\n", "# define F( x ) ( x )\n"},
            {"a byte-order mark elsewhere is a word's", "a \xef\xbb\xbf", "a\n\xef\xbb\xbf\n"},
            {"an unterminated comment runs to the end", "a /* b\nc", "a\n"},
            {"an unterminated string ends at its line end", "a \"b\nc d", "a\n\"b\nc\nd\n"},
            {"an unterminated character literal ends at its line end", "#error it's\nx = 'y;\rz",
             "# error it 's\nx\n=\n'y;\nz\n"},
            {"an unterminated raw string runs to the end", "R\"(a\nb", "R\"(a\nb\n"},
            {"a literal that its line end leaves open joins no run", "\"a\" \"bc\nd", "\"abc\n\n2\nd\n"},
            {"nor one after an open escape", "#define S \"\\x1\" \"ab\nx", "# define S \"\\x1\"\"ab\n\n2\nx\n"},
            {"nothing", "", ""},
            {"only layout", " \n\t/* */\n", ""},
        },
        tokens::Dialect::Cxx);
}

// C17: no ::, .*, ->* or <=>, no raw strings, no suffixes, no digit
// separators, no u8 character literals; a sign after any p.
TEST(TokenLexer, ReadsCAsC) {
    // Most rows are C++ input that must split differently here. 1'000 is one number in C++; in C
    // the quote opens a character literal that runs to its line end, giving 1 and '000. In x<::y
    // C++ takes < and ::, but C, having no ::, takes the longer <: and then a lone colon.
    ExpectCases(
        {
            {"no ::", "a::b <::> x<::y", "a\n:\n:\nb\n<:\n:>\nx\n<:\n:\ny\n"},
            {"no .* ->* <=>", ".* ->* <=>", ".\n*\n->\n*\n<=\n>\n"},
            {"no raw strings", "R\"(a)\" u8R\"x(b)x\"", "R\n\"(a)\"\nu8R\n\"x(b)x\"\n"},
            {"no suffixes", "\"a\"_x \"b\"s 'c'_y \"d\"__XSERVERNAME__",
             "\"a\"\n_x\n\"b\"\ns\n'c'\n_y\n\"d\"\n__XSERVERNAME__\n"},
            {"no digit separators", "1'000\n", "1\n'000\n"},
            {"no u8 characters", "u8'c' u8\"s\" L'w' u'x' U'y'", "u8\n'c'\nu8\"s\"\nL'w'\nu'x'\nU'y'\n"},
            {"a sign after any p", "1P+3", "1P+3\n"},
            {"the rest as in C++", "#define F(x) \"a\" \"b\"\n%:include <c d.h>\n",
             "# define F( x ) \"ab\"\n%: include <c d.h>\n"},
        },
        tokens::Dialect::C);
}

// Pairs of texts: the same tokens whatever their layout, and different
// tokens where the boundaries between them differ.
TEST(TokenLexer, LayoutKeepsTheTextAndTokensChangeIt) {
    // A row says only whether two inputs give equal texts, not what the texts are; the tables
    // above pin that.
    struct Pair {
        const char *what;
        // Both are read in the row's one dialect, so a difference can come only from the inputs.
        std::string a, b;
        // The false rows matter as much as the true ones: a lexer that wrote nothing at all would
        // pass every true row.
        bool same;
        // Last and with a default, so that a row leaves it out unless it is about C.
        tokens::Dialect dialect = tokens::Dialect::Cxx;
    };
    // Some rows come in twos that show a rule's edge. A blank before a suffix changes nothing in
    // C, where the suffix is a token of its own anyway, but does in C++. In the last row both
    // inputs hold the bytes abc before the line end and differ only in where the open literal
    // starts, so the text has to record that as well as the joined bytes.
    const Pair pairs[] = {
        {"re-indented", "int f(int a){return a+1;}", "int\nf (int a)\n{\n    return a + 1;\n}\n", true},
        {"comments edited", "x = 1; // one", "x = /* the */ 1;", true},
        {"a long string split", "p(\"hello, world\");", "p(\"hello, \"\n  \"world\");", true},
        {"template closers", "A<B<int>> x;", "A<B<int> > x;", true},
        {"# define spaced", "#define A 1", "  #   define   A   1", true},
        {"trailing blanks after a splice taken off",
         "#define SUM(a, b) \\\n  ((a) + \\          \n   (b))\nint z = SUM(1, 2);\n",
         "#define SUM(a, b) \\\n  ((a) + \\\n   (b))\nint z = SUM(1, 2);\n", true},
        {"CRLF line ends", "#define A 1\nint x;\n", "#define A 1\r\nint x;\r\n", true},
        {"a byte-order mark added", "#include <a.h>\nint x;", "\xef\xbb\xbf#include <a.h>\nint x;", true},
        {"C reads no suffix", "p(\"%s\"__XSERVERNAME__);", "p(\"%s\" __XSERVERNAME__);", true, tokens::Dialect::C},
        {"C reads no ::", "asm(\"\" : : \"r\"(x));", "asm(\"\" :: \"r\"(x));", true, tokens::Dialect::C},
        {"a++b is not a+ +b", "a++b", "a+ +b", false},
        {"an escape that runs on", "\"\\x1\" \"2\"", "\"\\x12\"", false},
        {"into a letter", "\"\\x1\" \"a\"", "\"\\x1a\"", false},
        {"an octal escape that runs on", "\"\\1\" \"2\"", "\"\\12\"", false},
        {"a directive's line end", "#define A 1\nint x;", "#define A 1 int x;", false},
        {"a function-like macro", "#define F(x) x", "#define F (x) x", false},
        {"a function-like macro after a mark", "\xef\xbb\xbf#define F(x) (x)", "\xef\xbb\xbf#define F (x) (x)", false},
        {"a pp-number", "1.e+5", "1.e + 5", false},
        {"a digit separator", "1'000", "1 '000'", false},
        {"blanks in a string", "\"a b\"", "\"a  b\"", false},
        {"a suffix", "\"a\"s", "\"a\" s", false},
        {"include order", "#include <a.h>\n#include <b.h>\n", "#include <b.h>\n#include <a.h>\n", false},
        {"C++ reads a suffix", "p(\"%s\"_X);", "p(\"%s\" _X);", false},
        {"a literal that runs on into the next line", "\"a\" \"b\nc\"", "\"a\" \"b\" \"c\"", false},
        {"where an open literal begins", "\"a\" \"bc\nx", "\"ab\" \"c\nx", false},
    };
    for (const Pair &p : pairs) {
        // Both inputs go in whole; cutting them up is the business of the other tests.
        const std::string a = TokenText(p.a, 65536, p.dialect), b = TokenText(p.b, 65536, p.dialect);
        // One check serves both kinds of row. A failed comparison of two bools would print just
        // true and false, so the two texts are added, with -- between them.
        EXPECT_EQ(a == b, p.same) << p.what << "\n" << a << "--\n" << b;
    }
}

// Bytes that steer the lexer: quotes, escapes, splices, comment marks,
// prefixes, the punctuators that wait for more.
const std::string kTokenAlphabet = "abLuUR8x_09 \t\n\r\\\"'/*#<>:.%+-=()ep'\xc3\xef\xbb\xbf";

// However the input is cut, the text is the same: every state waits for
// its next byte across the cut.
TEST(TokenLexer, TheSameTextWhateverThePieces) {
    // A fixed seed, and an engine whose sequence the C++ standard lays down, so a failing input
    // comes back on the next run. A draw added before the loop shifts all the inputs after it.
    std::mt19937 random(20261218);
    // Texts that chance would not supply: kTokenAlphabet has no d, f, i or n, so it cannot spell
    // define or include. The raw string's end, a parenthesis, 16 bytes of delimiter and a quote,
    // is 18 bytes long, more than the largest piece below, so it is always cut. The 200 w's make a
    // word that spans many pieces.
    const std::string fixed[] = {
        "#define F(x) \"a\\x1\" \"2\" R\"d(x)d\" u8'c' a<::b> 1'000e+5 %:%: \\\n/**/ // c\\\n",
        "\"a\"s \"b\"_x L\"c\" L\"d\" #include <e.h>\n#include <f g>\n'\\'' \"\\\"\" a\\u00e9",
        "\xef\xbb\xbf\"a\" \"b\\\n\nR\"0123456789abcdef(x)0123456789abcdef\" \"c\\\t   \t  \r\nd\"" +
            std::string(200, 'w'),
    };
    std::vector<std::string> inputs(std::begin(fixed), std::end(fixed));
    // Lengths run from 1 to 300, as the remainder is 0 to 299. The empty input is left to the C++
    // table.
    for (int i = 0; i < 300; i++)
        inputs.push_back(RandomText(random, 1 + random() % 300, kTokenAlphabet));
    // Both dialects, because raw strings, suffixes and digit separators are read in C++ alone, and
    // C goes other ways on the same bytes.
    for (const std::string &input : inputs)
        for (const tokens::Dialect dialect : {tokens::Dialect::Cxx, tokens::Dialect::C}) {
            // The reference is the lexer's own output for the uncut input, so this test shows that
            // the cuts do not matter, not that the text is right.
            const std::string whole = TokenText(input, 65536, dialect);
            // Sizes that do not all divide one another move the cuts about: 12 bytes are cut after
            // 5 and 10, or after 7. ASSERT ends the test at the first mismatch, and PrintToString
            // escapes the control bytes in the input it shows.
            for (std::size_t piece : {1, 2, 3, 5, 7, 16})
                ASSERT_EQ(TokenText(input, piece, dialect), whole)
                    << "pieces of " << piece << " of " << testing::PrintToString(input);
        }
}

// The text of a text is itself: every token, written on its own line or
// in its directive's line, is read back as the same token.
TEST(TokenLexer, ItsTextIsItsOwnText) {
    // Not every input belongs here. When a line end leaves the last literal of a joined run open,
    // the text gains an empty line and a number, as in the C++ table; read again, the empty line
    // is mere layout and is lost, so the second text differs.
    const std::string inputs[] = {
        "#define F(x) (x >> 1)\nint a<::b> = \"\\x1\" \"2\" L\"c\" R\"(d\n)\";\n#include <e f.h>\n",
        "template <class T> using V = A<B<T>>; auto s = \"a\"_x + 'b' + 1'0.e+5 + u8\"c\" \"d\";",
        "#if A // c\n%:define G(y) y ## y\n#endif\n x = a ->* b <=> c ... ;",
    };
    // For example, x >> 1 in the macro is written x > > 1, which reads back as the same two
    // closers, and "\x1""2" is joined again with its "" kept. A token written so that it merged
    // with its neighbour, or split, would show up here.
    for (const std::string &input : inputs)
        EXPECT_EQ(TokenText(TokenText(input)), TokenText(input)) << input;
}

} // namespace
