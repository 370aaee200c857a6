// SPDX-License-Identifier: MIT
// What git-reformats says of the edits that real formatters make over real
// sources, the kit's own: clang-format sorting includes (blocks preserved
// and regrouped) and using-declarations, dropping a using-declaration that
// its block repeats, and adding or taking away braces where its version
// can; astyle adding and taking away braces; uncrustify adding braces.
// Each file and its formatted copy must differ by the formatters' edits
// alone, never by code or the words of a comment; and over all the files,
// each formatter must have made the edit that it is run for, so that the
// comparison is tried on it. A tool that is missing here skips what needs
// it, saying so.
#include "clang_tokens.h"
#include "folder.h"

#include "edits/formatter_edits.h"
#include "tokens/units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using edits::Edits;

// libstdc++'s headers that declare the C library's names in std, with
// long lists of using-declarations; none where no libstdc++ is here.
std::vector<std::string> LibstdcxxUsings() {
    std::vector<std::string> files;
    std::string out, err;
    if (!RunTool({"sh", "-c", "ls -d /usr/include/c++/*/ | sort -V | tail -n 1"}, "", out, err) || out.empty())
        return files;
    const std::string folder = out.substr(0, out.find('\n'));
    for (const char *name : {"cstdlib", "cmath", "cstdio", "cwchar"})
        if (OnPath("test") && RunTool({"test", "-f", folder + name}, "", out, err))
            files.push_back(folder + name);
    return files;
}

// The kit's own C++ sources.
std::vector<std::string> KitSources() {
    std::vector<std::string> files;
    for (const char *folder : {"codeprint", "codeprintsum", "tokens", "common", "git", "git-reformats", "client",
                               "tests", "bench", "fuzz"}) {
        const std::vector<std::string> more = FilesIn(std::string(SOURCE_DIR) + "/" + folder, {".cpp", ".h"});
        files.insert(files.end(), more.begin(), more.end());
    }
    return files;
}

// Which real sources a formatter is tried on.
enum class Sources {
    Kit,       // the kit's C++ sources
    C,         // the kit's C samples
    Libstdcxx, // libstdc++'s headers of using-declarations
    Repeated,  // a block of using-declarations that repeats one, written here
};

struct Formatter {
    std::string name;              // for messages
    std::vector<std::string> argv; // run with the file on standard input
    std::string tool;              // the program that must be on the PATH
    Edits makes;                   // the edit that it is run for
    Sources sources = Sources::Kit;
};

// clang-format's first version that inserts and removes braces.
constexpr int kBracingClangFormat = 15;

// The clang-format that inserts braces: the PATH's own where it is recent
// enough, else a versioned one that Debian installs beside it.
std::string BracingClangFormat() {
    for (const char *tool : {"clang-format", "clang-format-19", "clang-format-16", "clang-format-15"}) {
        std::string out, err;
        if (!RunTool({tool, "--version"}, "", out, err))
            continue;
        const std::size_t at = out.find("version ");
        if (at != std::string::npos && std::stoi(out.substr(at + 8)) >= kBracingClangFormat)
            return tool;
    }
    return {};
}

std::vector<Formatter> Formatters(const Folder &folder) {
    folder.Write("uncrustify.cfg", "mod_full_brace_if = add\nmod_full_brace_for = add\nmod_full_brace_while = add\n"
                                   "mod_full_brace_do = add\n");
    folder.Write("repeated.cpp", "#include <string>\nnamespace n {\nusing std::string;\nusing std::size_t;\n"
                                 "using std::string;\nstring twice(string s) { return s + s; }\n} // namespace n\n");
    std::vector<Formatter> formatters = {
        {"clang-format, include blocks kept",
         {"clang-format", "--style={BasedOnStyle: LLVM, SortIncludes: CaseSensitive, IncludeBlocks: Preserve}"},
         "clang-format",
         edits::kIncludes},
        {"clang-format, includes regrouped",
         {"clang-format", "--style={BasedOnStyle: Google, SortIncludes: CaseInsensitive, IncludeBlocks: Regroup}"},
         "clang-format",
         edits::kIncludes},
        {"clang-format, using-declarations sorted",
         {"clang-format", "--style={BasedOnStyle: WebKit, SortUsingDeclarations: true, SortIncludes: Never}"},
         "clang-format",
         edits::kUsings,
         Sources::Libstdcxx},
        {"clang-format, a repeated using-declaration dropped",
         {"clang-format", "--style=LLVM"},
         "clang-format",
         edits::kUsings,
         Sources::Repeated},
        {"astyle, braces added", {"astyle", "--add-braces"}, "astyle", edits::kBraces},
        {"astyle, braces taken away", {"astyle", "--remove-braces"}, "astyle", edits::kBraces},
        // On C: uncrustify 0.72 braces C++'s `if (x) return {};` as
        // `if (x) { return {} };`, which no compiler takes (and which is
        // code changed, formatter_edits_test.cpp says).
        {"uncrustify, braces added",
         {"uncrustify", "-q", "-l", "C", "-c", folder.path() + "/uncrustify.cfg"},
         "uncrustify",
         edits::kBraces,
         Sources::C},
    };
    const std::string bracing = BracingClangFormat();
    if (!bracing.empty()) {
        formatters.push_back({"clang-format, braces inserted",
                              {bracing, "--style={BasedOnStyle: LLVM, InsertBraces: true, SortIncludes: Never}"},
                              bracing,
                              edits::kBraces});
        formatters.push_back({"clang-format, braces removed",
                              {bracing, "--style={BasedOnStyle: LLVM, RemoveBracesLLVM: true, SortIncludes: Never}"},
                              bracing,
                              edits::kBraces});
    } else {
        std::printf("no clang-format %d or later here: braces inserted by clang-format not tried\n",
                    kBracingClangFormat);
    }
    return formatters;
}

std::vector<std::string> SourcesOf(Sources sources, const Folder &folder) {
    switch (sources) {
    case Sources::Kit: return KitSources();
    // Joined as literals: GCC 12 takes std::string's operator+ here for an
    // overrun (-Warray-bounds, with C++20).
    case Sources::C: return {SOURCE_DIR "/samples/ring_buffer.c"};
    case Sources::Libstdcxx: return LibstdcxxUsings();
    case Sources::Repeated: return {folder.path() + "/repeated.cpp"};
    }
    return {};
}

TEST(FormatterEdits, AreTheEditsThatFormattersMake) {
    const Folder folder;
    ASSERT_GT(KitSources().size(), 100u);
    int tried = 0;
    for (const Formatter &f : Formatters(folder)) {
        if (!OnPath(f.tool)) {
            std::printf("%s is not installed here: %s not tried\n", f.tool.c_str(), f.name.c_str());
            continue;
        }
        const std::vector<std::string> files = SourcesOf(f.sources, folder);
        if (files.empty()) {
            std::printf("no libstdc++ headers here: %s not tried\n", f.name.c_str());
            continue;
        }
        const tokens::Dialect dialect = f.sources == Sources::C ? tokens::Dialect::C : tokens::Dialect::Cxx;
        tried++;
        std::size_t made = 0;
        for (const std::string &file : files) {
            const std::string before = ReadFile(file);
            std::string after, err;
            ASSERT_TRUE(RunTool(f.argv, file, after, err)) << f.name << ": " << file << ": " << err;
            tokens::Units a, b;
            tokens::ReadUnits(before, dialect, true, a);
            tokens::ReadUnits(after, dialect, true, b);
            const edits::Comparison c = edits::CompareSides(a, b, true);
            EXPECT_FALSE(c.codeChanged) << f.name << ": " << file << ": code changed at line " << c.codeBefore << " ("
                                        << c.codeAfter << " after)";
            EXPECT_FALSE(c.commentsChanged) << f.name << ": " << file << ": comments changed at line "
                                            << c.commentsBefore << " (" << c.commentsAfter << " after)";
            EXPECT_EQ(c.made & ~(f.makes | edits::kNamespaceComments), 0u) << f.name << ": " << file;
            made += (c.made & f.makes) != 0;
        }
        EXPECT_GT(made, 0u) << f.name << " made no edit of its kind in the kit's sources";
        std::printf("%s: %zu of %zu files\n", f.name.c_str(), made, files.size());
    }
    if (tried == 0)
        GTEST_SKIP() << "none of clang-format, astyle and uncrustify is installed here: nothing tried";
}

} // namespace
