// SPDX-License-Identifier: MIT
// codeprintsum --tokens against an independent lexer and real formatters:
// its text for a file is what clang's raw lexer reads there, by the rules
// that --tokens adds (clang_tokens.h), for rule-by-rule cases, random
// texts, and the kit's own sources and samples before and after clang-format
// (three base styles, include sorting off) and indent, a part of them a test; and a tree that a
// formatter ran over still verifies, but for the one file whose tokens
// changed. Each tool that is missing here skips what needs it, saying so.
#include "clang_tokens.h"
#include "codeprintsum_run.h"
#include "folder.h"
#include "token_text_of.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <dirent.h>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

bool OnPath(const std::string &tool) {
    std::string out, err;
    return RunTool({"sh", "-c", "command -v " + tool}, "", out, err);
}

// clang's text for `text`, written to a file of `folder`.
std::string ClangText(const Folder &folder, const std::string &text) {
    folder.Write("input.cpp", text);
    std::string clangText, error;
    EXPECT_TRUE(ClangTokenText(FindClang(), folder.path() + "/input.cpp", tokens::Dialect::Cxx, clangText, error)) << error;
    return clangText;
}

#define SKIP_WITHOUT(tool)                                                                                   \
    if (!OnPath(tool))                                                                                       \
    GTEST_SKIP() << tool " is not installed here (Debian's " tool " package): nothing to compare with"

// One case for each rule, valid code all: the lexers must agree byte for
// byte.
TEST(TokensAsClangReadsThem, RuleByRule) {
    SKIP_WITHOUT("clang");
    const std::string cases[] = {
        "int  x /* c */ =\t1 ;// end\n",
        "in\\\nt x = 1\\\r\n2; a\\  \nb",
        "1.e+5 0x1p-3 1'000 .5e-2 1..2 0xE+1 a..b",
        "a+++b ->* <=> ... :: .* %:%: <<= >>= a >> b",
        "<% <: :> %> %: x<::y> a<::>b c<:::d",
        "'a' L'b' u8'c' \"x  y\" u8\"z\" U\"w\" '\\'' \"\\\"\" '\\\\'",
        "\"ab\" /* */ \"cd\"\n\"ef\" \"\\x1\" \"2\" \"\\12\" \"3\" \"\\123\" \"4\" \"\\x1\" \"g\" \"\\x1\" \"\" \"2\"",
        "\"a\" L\"b\" L\"c\" R\"x(a\\\nb)\"y)x\" \"c\"",
        "\"a\"_x \"b\"s \"c\"sv \"d\"PRId64 'e'_y 'f's \"a\" \"b\"_x \"c\"",
        "#define A 1\nint x;\n  #  if A\n#endif\na # b\n",
        "/* c */ # define B\n/*\n*/ #define C\n#define D 1 /*\n*/ + 2\nx #define E 1 \\\n + 2\nx",
        "#define F(x) x\n#define G (x)\n#define H/**/(x)\n#define I\\\n(x)\n",
        "#include <ab.h>\n# include_next <c/d.h>\n#include \"d e.h\"\n#define S \"a\"\n\"b\"",
        "template <class T> using V = A<B<T>>; A<B<int> > y; auto z = a\\u00e9b;",
    };
    Folder folder;
    for (const std::string &text : cases)
        EXPECT_EQ(TokenText(text), ClangText(folder, text)) << text;
}

// Texts of random tokens, the tricky ones among them, laid out at random,
// 25 for each of four seeds, each test well within CTest's minute on a
// loaded machine:
// blanks, line ends, comments, splices, or nothing where two punctuators
// may run together.
class RandomTexts : public testing::TestWithParam<int> {};

TEST_P(RandomTexts, AsClangReadsThem) {
    SKIP_WITHOUT("clang");
    const std::vector<std::string> words = {"a", "x1", "_y", "L", "u8", "R", "define", "include", "1", "1.e+5",
                                            "0x1p-3", "1'000", ".5", "\"s\"", "L\"w\"", "u8\"t\"", "\"\\x1\"",
                                            "\"2\"", "\"\\12\"", "'c'", "'\\''", "R\"(r)\"", "\"q\"_x", "\"v\"s"};
    const std::vector<std::string> punctuators = {"+", "-", "*", "&", "|", "<", ">", "=", "!", "^", "(", ")",
                                                  "[", "]", "{", "}", ";", ",", "?", "~", "#", "%:", "::", "->",
                                                  "<:", ":>", "<%", "%>", "...", "<=>"};
    const std::vector<std::string> blanks = {" ", "\n", "/* c */", "\\\n ", "  \t", "\n#", "\n#define F(", "// c\n"};
    std::mt19937 random(static_cast<unsigned>(1812 + GetParam()));
    Folder folder;
    for (int text = 0; text < 25; text++) {
        std::string input;
        bool lastWasPunctuator = false;
        for (int i = 0; i < 40; i++) {
            const bool punctuator = random() % 2 == 0;
            const std::string &token = punctuator ? punctuators[random() % punctuators.size()]
                                                  : words[random() % words.size()];
            // Two punctuators may touch; anything else is kept apart.
            if (!(punctuator && lastWasPunctuator && random() % 2 == 0))
                input += blanks[random() % blanks.size()];
            input += token;
            lastWasPunctuator = punctuator;
        }
        input += "\n";
        ASSERT_EQ(TokenText(input), ClangText(folder, input)) << testing::PrintToString(input);
    }
}

INSTANTIATE_TEST_SUITE_P(TokensAsClangReadsThem, RandomTexts, testing::Range(0, 4));

std::vector<std::string> FilesIn(const std::string &folder, const std::vector<std::string> &endings) {
    std::vector<std::string> files;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return files;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        for (const std::string &ending : endings)
            if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                files.push_back(folder + "/" + name);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

// The kit's own sources, and the samples.
std::vector<std::string> RealSources() {
    std::vector<std::string> files;
    for (const char *folder : {"codeprint", "codeprintsum", "tokens", "common", "client", "samples"}) {
        const std::vector<std::string> more =
            FilesIn(std::string(SOURCE_DIR) + "/" + folder, {".cpp", ".h", ".c"});
        files.insert(files.end(), more.begin(), more.end());
    }
    return files;
}

// What a formatter writes, given the file at `input`.
std::string Formatted(const std::vector<std::string> &argv, const std::string &input) {
    std::string out, err;
    EXPECT_TRUE(RunTool(argv, input, out, err)) << argv[0] << ": " << err;
    return out;
}

// Every real file of a folder (one part of `parts` of its files) and its
// formatted copies in three styles: the same tokens; and, for the file
// and its copy in the style that changes most, the text that clang reads
// there. Each part a test, well within CTest's minute on a loaded machine.
struct SourcePart {
    const char *folder;
    int part, parts;
};

void PrintTo(const SourcePart &p, std::ostream *out) { *out << p.folder << " " << p.part << "/" << p.parts; }

class RealFiles : public testing::TestWithParam<SourcePart> {};

TEST_P(RealFiles, AndWhatFormattersMakeOfThem) {
    SKIP_WITHOUT("clang");
    SKIP_WITHOUT("clang-format");
    const SourcePart part = GetParam();
    const std::vector<std::string> all = FilesIn(std::string(SOURCE_DIR) + "/" + part.folder, {".cpp", ".h", ".c"});
    std::vector<std::string> files;
    for (std::size_t i = 0; i < all.size(); i++)
        if (static_cast<int>(i % static_cast<std::size_t>(part.parts)) == part.part)
            files.push_back(all[i]);
    ASSERT_FALSE(files.empty()) << part.folder;
    const bool indent = OnPath("indent");
    Folder folder;
    std::size_t reformatted = 0;
    for (const std::string &file : files) {
        const std::string text = ReadFile(file);
        const std::string tokens = TokenText(text);
        ASSERT_EQ(tokens, ClangText(folder, text)) << file;
        for (const char *style : {"GNU", "LLVM", "WebKit"}) {
            const std::string formatted = Formatted(
                {"clang-format", "--style={BasedOnStyle: " + std::string(style) + ", SortIncludes: false}"}, file);
            reformatted += formatted != text;
            EXPECT_EQ(TokenText(formatted), tokens) << file << " in the " << style << " style";
            if (std::string(style) == "GNU") {
                EXPECT_EQ(TokenText(formatted), ClangText(folder, formatted)) << file << " in the GNU style";
            }
        }
        if (indent && file.size() > 2 && file.compare(file.size() - 2, 2, ".c") == 0) {
            const std::string indented = Formatted({"indent", "-st"}, file);
            EXPECT_NE(indented, text) << file << ": indent changed nothing";
            EXPECT_EQ(TokenText(indented), tokens) << file << " indented";
            EXPECT_EQ(TokenText(indented), ClangText(folder, indented)) << file << " indented";
        }
    }
    // Most files are laid out otherwise in most styles.
    EXPECT_GT(reformatted, files.size() * 3 / 2);
    if (!indent)
        std::printf("indent is not installed here: files were not indented\n");
}

INSTANTIATE_TEST_SUITE_P(TokensAsClangReadsThem, RealFiles,
                         testing::Values(SourcePart{"codeprint", 0, 4}, SourcePart{"codeprint", 1, 4},
                                         SourcePart{"codeprint", 2, 4}, SourcePart{"codeprint", 3, 4},
                                         SourcePart{"codeprintsum", 0, 4}, SourcePart{"codeprintsum", 1, 4},
                                         SourcePart{"codeprintsum", 2, 4}, SourcePart{"codeprintsum", 3, 4},
                                         SourcePart{"common", 0, 1}, SourcePart{"client", 0, 1},
                                         SourcePart{"samples", 0, 1}));

// A tree of sources, fingerprinted, then formatted whole: every file
// verifies; with one token changed in one file, that file alone fails.
// codeprint's own fingerprint, which counts blanks between tokens, fails
// the formatted files.
TEST(CodeprintsumTokens, AFormattedTreeVerifiesButForAChangedToken) {
    SKIP_WITHOUT("clang-format");
    Folder tree;
    std::vector<std::string> names;
    for (const std::string &file : RealSources()) {
        const std::string name = file.substr(std::string(SOURCE_DIR).size() + 1);
        tree.Write(name, ReadFile(file));
        names.push_back(name);
    }
    std::vector<std::string> fingerprint = {"--tokens", "--tag"};
    fingerprint.insert(fingerprint.end(), names.begin(), names.end());
    const Outcome listed = Codeprintsum(tree, fingerprint);
    ASSERT_EQ(listed.status, 0) << listed.err;
    tree.Write("tokens.list", listed.out);
    std::vector<std::string> plain(names);
    const Outcome plainListed = Codeprintsum(tree, plain);
    ASSERT_EQ(plainListed.status, 0) << plainListed.err;
    tree.Write("codeprint.list", plainListed.out);

    for (const std::string &name : names) {
        const std::string formatted = Formatted({"clang-format", "--style={BasedOnStyle: GNU, SortIncludes: false}"},
                                          tree.path() + "/" + name);
        tree.Write(name, formatted);
    }
    const Outcome verified = Codeprintsum(tree, {"-c", "--quiet", "tokens.list"});
    EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
    EXPECT_EQ(verified.out, "");
    const Outcome byCodeprint = Codeprintsum(tree, {"-c", "--quiet", "codeprint.list"});
    EXPECT_EQ(byCodeprint.status, 1);
    EXPECT_GT(std::count(byCodeprint.out.begin(), byCodeprint.out.end(), '\n'), 10) << byCodeprint.out;

    // One token changed: a comparison made the other way round.
    const std::string changed = "tokens/lexer.cpp";
    std::string text = ReadFile(tree.path() + "/" + changed);
    const std::size_t at = text.find(" < ");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 3, " <= ");
    tree.Write(changed, text);
    const Outcome failed = Codeprintsum(tree, {"-c", "--quiet", "tokens.list"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, changed + ": FAILED\n");
    EXPECT_EQ(failed.err, kName + ": WARNING: 1 computed checksum did NOT match\n");
}

} // namespace
