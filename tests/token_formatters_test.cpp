// SPDX-License-Identifier: MIT
// codeprintsum --tokens against real formatters and an independent lexer:
// the kit's own sources and samples keep their text after clang-format
// (three base styles, include sorting off) and indent, and that text is
// what clang's raw lexer reads there, by the rules that --tokens adds
// (clang_tokens.h), a part of the files a test; and a tree that a
// formatter ran over still verifies, but for the one file whose tokens
// changed. Each tool that is missing here skips what needs it, saying so.
#include "clang_tokens.h"
#include "codeprintsum_run.h"
#include "folder.h"
#include "token_text_of.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

// clang's text for `text`, written to a file of `folder`, read as the
// name `like` says.
std::string ClangText(const Folder &folder, const std::string &text, const std::string &like) {
    const tokens::Dialect dialect = tokens::DialectOfName(like);
    const std::string name = dialect == tokens::Dialect::C ? "input.c" : "input.cpp";
    folder.Write(name, text);
    std::string clangText, error;
    EXPECT_TRUE(ClangTokenText(FindClang(), folder.path() + "/" + name, dialect, clangText, error)) << error;
    return clangText;
}

// The text of --tokens for `text`, read as the name `like` says.
std::string TokenTextLike(const std::string &text, const std::string &like) {
    return TokenText(text, 65536, tokens::DialectOfName(like));
}

#define SKIP_WITHOUT(tool)                                                                                             \
    if (!OnPath(tool))                                                                                                 \
    GTEST_SKIP() << tool " is not installed here (Debian's " tool " package): nothing to compare with"

// The kit's own sources, and the samples.
std::vector<std::string> RealSources() {
    std::vector<std::string> files;
    for (const char *folder : {"codeprint", "codeprintsum", "tokens", "common", "client", "samples"}) {
        const std::vector<std::string> more = FilesIn(std::string(SOURCE_DIR) + "/" + folder, {".cpp", ".h", ".c"});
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
        const std::string tokens = TokenTextLike(text, file);
        ASSERT_EQ(tokens, ClangText(folder, text, file)) << file;
        for (const char *style : {"GNU", "LLVM", "WebKit"}) {
            const std::string formatted = Formatted(
                {"clang-format", "--style={BasedOnStyle: " + std::string(style) + ", SortIncludes: false}"}, file);
            reformatted += formatted != text;
            EXPECT_EQ(TokenTextLike(formatted, file), tokens) << file << " in the " << style << " style";
            if (std::string(style) == "GNU") {
                EXPECT_EQ(TokenTextLike(formatted, file), ClangText(folder, formatted, file))
                    << file << " in the GNU style";
            }
        }
        if (indent && file.size() > 2 && file.compare(file.size() - 2, 2, ".c") == 0) {
            const std::string indented = Formatted({"indent", "-st"}, file);
            EXPECT_NE(indented, text) << file << ": indent changed nothing";
            EXPECT_EQ(TokenTextLike(indented, file), tokens) << file << " indented";
            EXPECT_EQ(TokenTextLike(indented, file), ClangText(folder, indented, file)) << file << " indented";
        }
    }
    // Most files are laid out otherwise in most styles.
    EXPECT_GT(reformatted, files.size() * 3 / 2);
    if (!indent)
        std::printf("indent is not installed here: files were not indented\n");
}

INSTANTIATE_TEST_SUITE_P(TokensOfTheKitsSources, RealFiles,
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
        const std::string formatted =
            Formatted({"clang-format", "--style={BasedOnStyle: GNU, SortIncludes: false}"}, tree.path() + "/" + name);
        tree.Write(name, formatted);
    }
    const Outcome verified = Codeprintsum(tree, {"-c", "--quiet", "tokens.list"});
    EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
    EXPECT_EQ(verified.out, "");
    const Outcome byCodeprint = Codeprintsum(tree, {"-c", "--quiet", "codeprint.list"});
    EXPECT_EQ(byCodeprint.status, 1);
    EXPECT_GT(std::count(byCodeprint.out.begin(), byCodeprint.out.end(), '\n'), 10) << byCodeprint.out;

    // One token changed: a comparison made the other way round.
    const std::string changed = "tokens/lexer_steps.h";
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
