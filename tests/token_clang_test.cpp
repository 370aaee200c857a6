// SPDX-License-Identifier: MIT
// The token lexer against an independent one, clang's raw lexer, with the
// kit's rules applied to its tokens (clang_tokens.h): byte for byte, on
// cases of each rule and on generated texts that reach every rule
// (token_generator.h), as C++ and as C, whole and cut into pieces. And the
// words of the comments (comment_words.h), with their offsets, against
// those of the comments that clang reads, split by a reading of this
// file's own.
// KIT_TOKEN_TEXTS sets how many texts each generated test makes (ci/ runs
// many more than the suite). Without clang, each test skips, saying so.
#include "clang_tokens.h"
#include "folder.h"
#include "token_generator.h"
#include "run_program.h"
#include "token_text_of.h"
#include "tokens/comment_words.h"
#include "tokens/token_and_word_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

namespace {

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: it has to
// be expanded in the test's own body to end the test.
#define SKIP_WITHOUT_CLANG()                                                                                           \
    if (FindClang().empty())                                                                                           \
    GTEST_SKIP() << "clang is not installed here (Debian's clang package): nothing to compare with"

// Serves as the extension of the input file and of a kept one, and as the dialect's name in
// failure messages.
const char *NameOf(tokens::Dialect dialect) { return dialect == tokens::Dialect::C ? "c" : "cpp"; }

// Each call overwrites the folder's one input file for the dialect, so a folder serves any number
// of texts. A failed run of clang is recorded with EXPECT, as ASSERT cannot be used in a function
// that returns a value; the caller then goes on to compare what was returned.
std::string ClangText(const Folder &folder, const std::string &text, tokens::Dialect dialect) {
    const std::string name = std::string("input.") + NameOf(dialect);
    folder.Write(name, text);
    std::string clangText, error;
    EXPECT_TRUE(ClangTokenText(FindClang(), folder.path() + "/" + name, dialect, clangText, error)) << error;
    return clangText;
}

// The first line where two texts differ, with the lines around it.
std::string FirstDifference(const std::string &ours, const std::string &clangs) {
    // Stops at the end of the shorter text, so if one text is the beginning of the other, they
    // part at its length.
    std::size_t at = 0;
    while (at < ours.size() && at < clangs.size() && ours[at] == clangs[at])
        at++;
    // Looks for the newline before the differing byte; at byte 0 there is none before it, and at -
    // 1 would wrap around.
    const std::size_t from = ours.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t start = from == std::string::npos ? 0 : from + 1;
    // Shows 80 bytes before the line's start and 80 from the difference on. With a difference at
    // byte 200 in a line that starts at 190, `before` is 110 and the excerpt has 200 - 110 + 80 =
    // 170 bytes. substr shortens it where a text ends sooner.
    const std::size_t before = start < 80 ? 0 : start - 80;
    return "the texts part at byte " + std::to_string(at) +
           ":\n  ours:  " + testing::PrintToString(ours.substr(before, at - before + 80)) +
           "\n  clang: " + testing::PrintToString(clangs.substr(before, at - before + 80));
}

// Keeps an input that failed, for a closer look, and says where.
std::string Kept(const std::string &text, const std::string &what) {
    const char *tmp = std::getenv("TMPDIR");
    // The name comes from `what` alone, so a later failure with the same `what` replaces the file.
    const std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/kit-tokens-" + what;
    // Binary, so that carriage returns and newlines stay as they were: they are often what the
    // case is about. The unnamed stream closes at the end of the statement, before the path is
    // reported.
    std::ofstream(path, std::ios::binary) << text;
    return "the input is kept in " + path;
}

void ExpectAsClangReadsIt(const Folder &folder, const std::string &text, tokens::Dialect dialect,
                          const std::string &what) {
    // clang runs once a text. The pieces further down are compared with our own whole reading,
    // which by then has been found equal to clang's.
    const std::string clangs = ClangText(folder, text, dialect);
    const std::string ours = TokenText(text, 65536, dialect);
    if (ours != clangs) {
        ADD_FAILURE() << what << " as " << NameOf(dialect) << ": " << FirstDifference(ours, clangs) << "\n"
                      << Kept(text, what + "." + NameOf(dialect));
        // One report a text is enough: the cut readings would most likely repeat the same
        // difference.
        return;
    }
    // Pieces of 1 put a boundary between every two bytes; the longer ones leave some sequences
    // whole and cut others. In pieces of 3, `ab\` ends just before the newline of its splice, so
    // the lexer must remember the backslash.
    for (const std::size_t piece : {1, 2, 3, 7, 61}) {
        const std::string cut = TokenText(text, piece, dialect);
        if (cut != ours) {
            ADD_FAILURE() << what << " as " << NameOf(dialect) << " in pieces of " << piece << ": "
                          << FirstDifference(cut, ours) << "\n"
                          << Kept(text, what + "." + NameOf(dialect));
            return;
        }
    }
}

// A case of each rule, in both dialects.
TEST(TokensAsClangReadsThem, RuleByRule) {
    SKIP_WITHOUT_CLANG();
    // Most rows put several forms of one rule side by side, with near misses among them, such as a
    // raw string delimiter of 16 characters next to one of 17. The row with zero bytes gives its
    // length, since a plain literal would end at the first one; its 9 bytes take in the literal's
    // closing zero.
    const std::string cases[] = {
        "int  x /* c */ =\t1 ;// end\n",
        "in\\\nt x = 1\\\r\n2; a\\  \nb c\\\t\v\f \r\nd e\\\n\rf g\\\r\rh",
        "1.e+5 0x1p-3 0x1P-3 1'000 0xFF'FF .5e-2 1..2 0xE+1 a..b 1'e+5 1e+e+5 1$ 1'$",
        "a+++b ->* <=> ... :: .* %:%: <<= >>= a >> b ^= |= &= %= <:: <::: <::> x<::y",
        "<% <: :> %> %: %:%",
        "'a' L'b' u8'c' u'd' U'e' \"x  y\" u8\"z\" U\"w\" L\"v\" u\"t\" '\\'' \"\\\"\" '\\\\' ''",
        "\"ab\" /* */ \"cd\"\n\"ef\" \"\\x1\" \"2\" \"\\12\" \"3\" \"\\123\" \"4\" \"\\x1\" \"g\" \"\\x1\" \"a\" "
        "\"\\x1\" \"\" \"2\"",
        "\"a\" L\"b\" L\"c\" R\"x(a\\\nb)\"y)x\" \"c\" u8R\"(u)\" LR\"(l)\" uR\"(s)\" UR\"(t)\"",
        "R\"abcdefghijklmnop(x)abcdefghijklmnop\" R\"abcdefghijklmnopq(x)abcdefghijklmnopq\" R\"a\\b(x)a\\b\" z",
        "R\"(f(x))\" z R\"x()x)x\" R\"ab()a)ab\" R\"x(a)x\"_s R\"x(a)x\"s R\"$(a)$\" R\"a\\\nb(x)a\\\nb\"",
        "\"a\"_x \"b\"s \"c\"sv \"d\"PRId64 'e'_y 'f's \"a\" \"b\"_x \"c\" \"g\"min \"h\"ms \"i\"svx \"j\"s$",
        "\"k\"\xc3\xa9 \"l\"\\u00e9 'm'\xc3\xa9 ''_x \"n\"s\\\nv \"o\"_\\\ny",
        "#define A 1\nint x;\n  #  if A\n#endif\na # b\n#\n# \n%:define B\n",
        "/* c */ # define B\n/*\n*/ #define C\n#define D 1 /*\n*/ + 2\nx #define E 1 \\\n + 2\nx",
        "#define F(x) x\n#define G (x)\n#define H/**/(x)\n#define I\\\n(x)\n#define J(x) #x\n",
        "#include <ab.h>\n# include_next <c/d.h>\n#include \"d e.h\"\n#define S \"a\"\n\"b\"\n#import <a b.h>\n",
        "#include <a b\n#include<x.h>\n#include <a\\\nb.h>\n#include <<x>\n",
        "#include <a /* b\r * c */ d\n#include <e /* > */ f\ng\n#include <h R\"(i\n)\" j\n#include <k // l\n",
        "x LR\"<>X\\X(\" \"a\"_s\\ \n",
        "y LR\"<>X\\X(\"\\\t\n\r",
        "a::b c ::> d ::>>= e \\\n::f g:\\\n:>h i<::>j",
        "template <class T> using V = A<B<T>>; A<B<int> > y; auto z = a\\u00e9b;",
        "\xef\xbb\xbf#define F(x) (x)\n",
        "caf\xc3\xa9 = \xce\xbb; a\xf0\x9f\x98\x80 \\u00e9x a\\U0001F600b \\u03bb",
        "a \"b c\nd 'e f\rg \"x\\\ny\" \"p\\\n",
        "\"a\" \"b\n\"c\" \"d\\x1\" \"2\n#define T \"e\" \"f\nx",
        "/* a *\\  \n/ b */ c /* *\\\n\\\n/ d /*/ e */ f /***/ g /**/ h",
        "// a \\   \nb\nc // d \\\r\ne\rf",
        "a@b`c\\d \\ e x\\u12g \\u00e",
        std::string("a\0b \0\0 c", 9),
        "1\\\n2 .\\\n5 1e\\\n+5 0x\\\n1 u\\\n8\"s\" L\\\n'c' R\\\n\"(r)\" <\\\n:: <\\\n:\\\n: a\\u00\\\ne9",
    };
    Folder folder;
    // Counts readings, not texts: each text takes two numbers, the even one as C++ and the odd one
    // as C. So case-7 is the fourth text, read as C.
    int i = 0;
    for (const std::string &text : cases)
        for (const tokens::Dialect dialect : {tokens::Dialect::Cxx, tokens::Dialect::C})
            ExpectAsClangReadsIt(folder, text, dialect, "case-" + std::to_string(i++));
}

// Generated texts, each of many runs of tokens: each test makes its own
// from its seed, as C++ or C.
struct GeneratedTexts {
    tokens::Dialect dialect;
    unsigned seed;
};

// googletest finds this by its name and parameter type, and prints a test's parameter as, say,
// "cpp 5" instead of as raw bytes.
void PrintTo(const GeneratedTexts &p, std::ostream *out) { *out << NameOf(p.dialect) << " " << p.seed; }

// Holds no state of its own; it lets both generated tests, of tokens and of comment words, share
// the one list of seeds at the end.
class Generated : public testing::TestWithParam<GeneratedTexts> {};

// 200 texts a test, 2,400 in all, about ten seconds a test; where an
// emulator or a sanitizer slows the lexer down, whose code is the same, 25.
int TextsPerTest() {
    // Only a positive number counts: atoi makes 0 of a word or an empty value, and the default
    // applies.
    const char *set = std::getenv("KIT_TOKEN_TEXTS");
    if (set != nullptr && std::atoi(set) > 0)
        return std::atoi(set);
    return SlowedDown() ? 25 : 200;
}

TEST_P(Generated, AsClangReadsThem) {
    SKIP_WITHOUT_CLANG();
    const GeneratedTexts p = GetParam();
    // Seeded once and used for the whole loop, so a failure is named by its seed and by the text's
    // place in the run.
    std::mt19937 random(p.seed);
    Folder folder;
    const int texts = TextsPerTest();
    // The comparison reports without throwing or ending the test, so the loop has to check for a
    // failure itself; it stops at the first text that fails.
    for (int i = 0; i < texts && !HasFailure(); i++)
        ExpectAsClangReadsIt(folder, GenerateTokenText(random, p.dialect, 12), p.dialect,
                             "seed-" + std::to_string(p.seed) + "-text-" + std::to_string(i));
}

// Six seeds in a row, each in both dialects, make twelve parameters. KIT_TOKEN_SEED moves the
// first: 100 gives 100 to 105, so a run meant to use only new seeds must move it by at least 6.
std::vector<GeneratedTexts> Seeds() {
    std::vector<GeneratedTexts> seeds;
    const char *first = std::getenv("KIT_TOKEN_SEED");
    const unsigned base = first != nullptr ? static_cast<unsigned>(std::strtoul(first, nullptr, 10)) : 20270101;
    for (unsigned i = 0; i < 6; i++)
        for (const tokens::Dialect dialect : {tokens::Dialect::Cxx, tokens::Dialect::C})
            seeds.push_back({dialect, base + i});
    return seeds;
}

// ---- The words of comments ------------------------------------------------------

struct Word {
    // A word with its splices taken out and its leading stars gone, so it can be shorter than the
    // bytes it spans in the source.
    std::string text;
    // Where the word's first kept character stands in the whole text, not in its comment or in a
    // piece.
    std::uint64_t offset;
    // Both fields count, so a right word at a wrong offset fails the comparison of the vectors.
    bool operator==(const Word &other) const { return text == other.text && offset == other.offset; }
};

// Lets googletest print whole vectors of words in a failure, with unprintable bytes escaped.
void PrintTo(const Word &w, std::ostream *out) { *out << testing::PrintToString(w.text) << "@" << w.offset; }

// Line ends are left out, and ReferenceWords tests for them itself. A zero byte does part words.
bool IsWordBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\0'; }

// The words of a comment as clang spells it: its chars, splices taken
// out, each with its offset; its markers, and a documentation marker, cut
// off; then split at blanks and line ends, each word without the stars
// that begin it.
std::vector<Word> ReferenceWords(const ClangComment &comment) {
    // `chars` and `offsets` grow together: offsets[k] is where chars[k] stands in the source. For
    // a comment at 10 that reads `// ab`, a splice of two bytes, then `cd`, `chars` is `// abcd`
    // and the offsets run 10 to 14, then 17 and 18; the word `abcd` is at 13.
    std::string chars;
    std::vector<std::uint64_t> offsets;
    for (std::size_t i = 0; i < comment.bytes.size();) {
        if (const std::size_t splice = SpliceLength(comment.bytes, i)) {
            i += splice;
            continue;
        }
        chars += comment.bytes[i];
        offsets.push_back(comment.offset + i++);
    }
    // Asked only after the splices are out, as one may stand between the slash and the star.
    const bool block = chars.compare(0, 2, "/*") == 0;
    std::size_t from = 2, to = chars.size();
    if (block && to >= 4 && chars.compare(to - 2, 2, "*/") == 0)
        to -= 2; // else the text ended it
    if (from < to && (chars[from] == '!' || chars[from] == (block ? '*' : '/')))
        from++;
    std::vector<Word> words;
    for (std::size_t at = from; at < to;) {
        if (IsWordBlank(chars[at]) || chars[at] == '\r' || chars[at] == '\n') {
            at++;
            continue;
        }
        std::size_t start = at;
        while (at < to && !IsWordBlank(chars[at]) && chars[at] != '\r' && chars[at] != '\n')
            at++;
        // Only leading stars go: `**d` becomes `d`, with an offset two further on, while stars
        // inside or after a word stay. A word of nothing but stars, as at the start of a block
        // comment's lines, is dropped below.
        while (start < at && chars[start] == '*')
            start++;
        if (start < at)
            words.push_back({chars.substr(start, at - start), offsets[start]});
    }
    return words;
}

// Called once for each word read. It copies the bytes, so the pointer need not outlive the call.
void TakeWord(void *context, const unsigned char *word, std::size_t length, std::uint64_t offset) {
    static_cast<std::vector<Word> *>(context)->push_back(
        {std::string(reinterpret_cast<const char *>(word), length), offset});
}

// What has to last from one call of ReadWords to the next: the reader's state, for a word cut
// between pieces, and the words found so far.
struct WordsRead {
    tokens::WordReading reading;
    std::vector<Word> words;
};

// The lexer's callback: it passes the parts of each call on to the comment reader, which calls
// TakeWord in turn. The context must be a WordsRead, as both calls in LexerWords pass.
void ReadWords(void *context, const tokens::TokenPart *parts, std::size_t n) {
    auto &r = *static_cast<WordsRead *>(context);
    tokens::ReadCommentWords(r.reading, parts, n, TakeWord, &r.words);
}

std::vector<Word> LexerWords(const std::string &text, std::size_t piece, tokens::Dialect dialect) {
    tokens::Lexer lexer = tokens::StartLexing(dialect, true);
    WordsRead r;
    for (std::size_t at = 0; at < text.size(); at += piece) {
        // A copy that is gone after its turn of the loop, so the lexer and the reader have to
        // store for themselves whatever they need of a word that goes on in the next piece.
        const std::string part = text.substr(at, piece);
        tokens::LexPiece(lexer, reinterpret_cast<const unsigned char *>(part.data()), part.size(), ReadWords, &r);
    }
    // In a text that ends in `//x`, nothing before this call shows that the word is complete, so
    // it needs the same callback and context as the pieces.
    tokens::FinishLexing(lexer, ReadWords, &r);
    return r.words;
}

// The words text of the one pass with the text of --tokens.
std::string WordText(const std::string &text, tokens::Dialect dialect) {
    tokens::TokenAndWordTexts pass = tokens::StartTokenAndWordTexts(dialect);
    // The pass writes both texts, so the token text needs its room too, though only the words are
    // looked at here.
    std::vector<unsigned char> tokensOut(tokens::TokenTextCapacity(text.size())),
        wordsOut(tokens::WordTextCapacity(text.size()));
    tokens::TextsOut out{tokensOut.data(), wordsOut.data()};
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    out = tokens::NormalizeTokensAndWords(pass, bytes, text.size(), out);
    // Copied out before finishing, because the last call is given the start of both buffers again
    // and may write over these words.
    const std::string words(reinterpret_cast<const char *>(wordsOut.data()),
                            static_cast<std::size_t>(out.words - wordsOut.data()));
    out = tokens::FinishTokensAndWords(pass, {tokensOut.data(), wordsOut.data()});
    return words + std::string(reinterpret_cast<const char *>(wordsOut.data()),
                               static_cast<std::size_t>(out.words - wordsOut.data()));
}

void ExpectWordsAsClangReadsThem(const Folder &folder, const std::string &text, tokens::Dialect dialect,
                                 const std::string &what) {
    const std::string name = std::string("input.") + NameOf(dialect);
    folder.Write(name, text);
    std::string clangText, error;
    std::vector<ClangComment> comments;
    // Returns on an error, unlike ClangText: with no comments to go by, every word of ours would
    // be reported as a second, misleading failure.
    if (!ClangTokenTextAndComments(FindClang(), folder.path() + "/" + name, dialect, clangText, comments, error)) {
        ADD_FAILURE() << error;
        return;
    }
    // The same expectation in two forms: words with offsets for LexerWords, and `lines`, one word
    // a line, for WordText. Both follow the order of clang's comments.
    std::vector<Word> expected;
    std::string lines;
    for (const ClangComment &comment : comments)
        for (const Word &w : ReferenceWords(comment)) {
            expected.push_back(w);
            lines += w.text + "\n";
        }
    // 65536 comes first and takes a text up to that size in one piece, so a failure there is one
    // of the rules, and a failure only at a smaller size is one of carrying state between pieces.
    for (const std::size_t piece : {65536, 1, 2, 3, 7, 61}) {
        const std::vector<Word> ours = LexerWords(text, piece, dialect);
        if (ours != expected) {
            ADD_FAILURE() << what << " as " << NameOf(dialect) << " in pieces of " << piece
                          << ":\n  ours:  " << testing::PrintToString(ours)
                          << "\n  clang: " << testing::PrintToString(expected) << "\n"
                          << Kept(text, what + "." + NameOf(dialect));
            return;
        }
    }
    // Reached only if the readings above agree. The words text has no offsets, so only the words
    // and their order are compared here.
    EXPECT_EQ(WordText(text, dialect), lines) << what << " as " << NameOf(dialect);
}

// A case of each reading of a comment, in both dialects.
TEST(CommentWordsAsClangReadsThem, RuleByRule) {
    SKIP_WITHOUT_CLANG();
    using namespace std::string_literals;
    const std::string cases[] = {
        "a // b c\n/// d\n//! e\n//// f\n//x",
        "/* a */ /** b */ /*! c */ /*** d */ /*/ e */ /**/ /***/ /*!*/",
        "/* a\n * b\n *c\n  ** d\n\t*\te\n*/ /**\n * x\n **/",
        "// ab\\\ncd\n/* e\\ \t\nf */ /\\\n/ x\n//\\\n/ y\n/\\\n* a *\\\n/",
        "// a\0b\n/*\0c*/ // d\re /* f\r * g\r\n * h */"s,
        "#define A 1 /* a */ + 2 // b\n#include <a//b> // c\n#include <d/*e> /* f */\n#include <g // h\n",
        "\"a // b\" 'c /* d' R\"(// e)\" x // y\n",
        "a/**/b//c\nd/*e*/f /* g\n * h",
    };
    Folder folder;
    int i = 0;
    for (const std::string &text : cases)
        for (const tokens::Dialect dialect : {tokens::Dialect::Cxx, tokens::Dialect::C})
            ExpectWordsAsClangReadsThem(folder, text, dialect, "words-case-" + std::to_string(i++));
}

// Uses the same seeds and the same calls to the generator as the token test. The prefix "words-"
// keeps an input saved here from replacing one that the other test saved.
TEST_P(Generated, CommentWordsAsClangReadsThem) {
    SKIP_WITHOUT_CLANG();
    const GeneratedTexts p = GetParam();
    std::mt19937 random(p.seed);
    Folder folder;
    const int texts = TextsPerTest();
    for (int i = 0; i < texts && !HasFailure(); i++)
        ExpectWordsAsClangReadsThem(folder, GenerateTokenText(random, p.dialect, 12), p.dialect,
                                    "words-seed-" + std::to_string(p.seed) + "-text-" + std::to_string(i));
}

// Applies to both TEST_P bodies above, so twelve parameters make twenty-four tests. Seeds() runs
// when the tests are set up, so KIT_TOKEN_SEED has to be set before the program starts.
INSTANTIATE_TEST_SUITE_P(TokensAsClangReadsThem, Generated, testing::ValuesIn(Seeds()));

} // namespace
