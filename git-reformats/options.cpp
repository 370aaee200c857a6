// SPDX-License-Identifier: MIT
#include "options.h"

#include "common/command_line.h"
#include "common/line_output.h"
#include "common/program_name.h"
#include "version.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>

namespace reformats {
namespace {

enum LongOnly { AllowOption = 256, CheckOption, ExplainOption, HelpOption, VersionOption };

// The most threads that -j takes, as codeprintsum's: each runs a git
// cat-file of its own, and more would only wait on one another.
constexpr long kMostJobs = 256;

const option kLongOptions[] = {
    {"allow", required_argument, nullptr, AllowOption},
    {"check", required_argument, nullptr, CheckOption},
    {"explain", no_argument, nullptr, ExplainOption},
    {"jobs", required_argument, nullptr, 'j'},
    {"help", no_argument, nullptr, HelpOption},
    {"version", no_argument, nullptr, VersionOption},
    {nullptr, 0, nullptr, 0},
};

[[noreturn]] void TryHelp() { kit::TryHelp(kTrouble); }

[[noreturn]] void UsageError(const std::string &problem) { kit::UsageError(problem, kTrouble); }

[[noreturn]] void PrintHelp() {
    const char *name = kit::ProgramName();
    std::printf("Usage: %s [OPTION]... [<revision range>...] [-- <path>...]\n", name);
    std::printf("  or:  %s --check=FILE [OPTION]...\n", name);
    std::fputs(
        "Print the commits that only reformatted C and C++ code, one a line, as\n"
        "\"<hash> # <subject>\": the lines that .git-blame-ignore-revs takes.\n"
        "A reformat changes the bytes of at least one C or C++ file, and the tokens\n"
        "of none (the fingerprint of codeprintsum --tokens, each side read as C for\n"
        "*.c and *.i, as C++ otherwise); adds and deletes no C or C++ file; and\n"
        "changes no other file but a formatter's settings (.clang-format,\n"
        ".clang-format-ignore, .editorconfig, .astylerc, uncrustify.cfg,\n"
        ".indent.pro). Merges and root commits never are. Binary files, symlinks\n"
        "and submodules are passed over.\n"
        "\n"
        "Revisions are taken as git log takes them (v1.0..HEAD, A ^B); HEAD when\n"
        "none is given. Paths after -- limit the commits to changes under them.\n"
        "\n"
        "      --allow=EDITS     count these edits of formatters as reformats too,\n"
        "                          a comma-separated list of: includes (the same\n"
        "                          #include lines, reordered), usings (the same for\n"
        "                          using-declarations), braces ({, } and ; added or\n"
        "                          taken out)\n"
        "      --check=FILE      check the commits listed in FILE (such as\n"
        "                          .git-blame-ignore-revs; - for standard input):\n"
        "                          print those that are no reformat, and why\n"
        "      --explain         print the verdict of every commit that changes C or\n"
        "                          C++ files, and what each file did\n"
        "  -j, --jobs=N          read files on N threads; by default, as many as the\n"
        "                          processors that may run this; the output is the\n"
        "                          same whatever N\n"
        "  -x LANG               read every file's tokens as LANG: c (C17) or c++\n"
        "                          (C++20)\n"
        "      --help            display this help and exit\n"
        "      --version         output version information and exit\n"
        "\n"
        "Exit status: 0 on success (with --check: every listed commit is a\n"
        "reformat), 1 when --check finds one that is not, 2 on trouble.\n",
        stdout);
    kit::ExitAfterOutput(kTrouble);
}

int ParseJobs(const char *text) {
    int jobs = 0;
    if (!kit::ReadJobs(text, kMostJobs, jobs))
        UsageError("invalid number of jobs: '" + std::string(text) + "' (1 to " + std::to_string(kMostJobs) + ")");
    return jobs;
}

tokens::Dialect ParseLanguage(const char *text) {
    tokens::Dialect dialect = tokens::Dialect::Cxx;
    if (!tokens::DialectNamed(text, dialect))
        UsageError("invalid language: '" + std::string(text) + "' (c or c++)");
    return dialect;
}

Edits ParseAllowed(const std::string &list) {
    Edits edits = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = list.find(',', from);
        const std::string word = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (word == "includes")
            edits |= kIncludes;
        else if (word == "usings")
            edits |= kUsings;
        else if (word == "braces")
            edits |= kBraces;
        else
            UsageError("invalid edit for --allow: '" + word + "' (includes, usings or braces)");
        if (comma == std::string::npos)
            return edits;
        from = comma + 1;
    }
}

} // namespace

Options ParseOptions(int argc, char *argv[]) {
    Options o;
    char *const given = argc > 0 ? argv[0] : nullptr;
    if (argc > 0)
        argv[0] = const_cast<char *>(kit::ProgramName());
    // '-' first: operands come back in their place, so that the revisions
    // keep their order and `--` ends the options where it stands.
    int c;
    while ((c = getopt_long(argc, argv, "-j:x:", kLongOptions, nullptr)) != -1) {
        switch (c) {
        case 1: o.revisions.emplace_back(optarg); break;
        case 'j': o.jobs = ParseJobs(optarg); break;
        case 'x': o.judging.dialect = ParseLanguage(optarg); o.judging.dialectSet = true; break;
        case AllowOption: o.judging.allowed = ParseAllowed(optarg); break;
        case CheckOption: o.check = true; o.checkList = optarg; break;
        case ExplainOption: o.explain = true; break;
        case HelpOption: PrintHelp();
        case VersionOption: kit::PrintVersion(kKitVersion, kTrouble);
        default: TryHelp();
        }
    }
    if (argc > 0)
        argv[0] = given;
    for (int i = optind; i < argc; i++)
        o.paths.emplace_back(argv[i]);
    if (o.check && (!o.revisions.empty() || !o.paths.empty()))
        UsageError("--check takes no revisions or paths: the list names the commits");
    if (o.check && o.explain)
        UsageError("--check and --explain do not go together");
    if (o.revisions.empty() && !o.check)
        o.revisions.emplace_back("HEAD");
    // Explaining, and checking, say what every file did.
    o.judging.everyFile = o.explain || o.check;
    if (o.jobs == 0)
        o.jobs = kit::ProcessorsAvailable();
    return o;
}

} // namespace reformats
