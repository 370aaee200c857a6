// SPDX-License-Identifier: MIT
// git-code-blame's command line: git blame's, as git's parse-options reads
// it (bundled short options, values attached or apart, -L as often as
// wanted), and `[<rev>] [--] <file>` as git blame takes them, with one
// option of its own, --formatter-edits.
#ifndef CODE_BLAME_OPTIONS_H
#define CODE_BLAME_OPTIONS_H

#include <string>
#include <vector>

namespace codeblame {

// The status of a run that could not be done, as git's: 128 where git
// dies, 129 after a usage error or -h.
constexpr int kTrouble = 128;
constexpr int kUsage = 129;

struct Options {
    std::vector<std::string> forGitBlame;  // the arguments, for git blame itself: its own options
    std::string rev;                     // empty: the file as the work tree holds it
    std::string file;                    // as given, from the current folder
    std::vector<std::string> walking;    // git's options that say which parents to follow
    std::vector<std::string> ranges;     // -L's, in their order
    std::vector<std::string> ignoreRevs, ignoreRevsFiles;
    std::string contents;                // --contents: the final version's bytes
    std::string date;                    // --date's mode; empty: blame.date's, or iso
    int abbrev = -1;                     // --abbrev's length; -1: as git works it out
    bool porcelain = false, linePorcelain = false, incremental = false;
    bool showName = false, showNumber = false, noAuthor = false, showEmail = false;
    bool longNames = false, rawTime = false, blankBoundary = false, root = false;
    bool moves = false;                  // -M: code moved within the file keeps its origin
    bool formatterEdits = false;         // the formatters' edits count as edits
};

// Reads the command line. Exits with status 0 after --help or --version,
// and with status 129 after -h or a usage error, which it explains.
Options ParseOptions(int argc, char *argv[]);

// Prints the usage line alone on standard error and exits with status
// 129: git's answer to arguments that do not fit the usage, such as an -L
// that reads as no range.
[[noreturn]] void ExitWithUsage();

} // namespace codeblame

#endif
