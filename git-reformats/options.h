// SPDX-License-Identifier: MIT
// git-reformats' command line, in the ways of git's own commands:
// revisions and git's walking options, then `--` and paths; options
// anywhere before `--`.
#ifndef REFORMATS_OPTIONS_H
#define REFORMATS_OPTIONS_H

#include "verdict.h"

#include <string>
#include <vector>

namespace reformats {

// The status of a run that could not be done: a usage error, a repository
// that cannot be read. Status 1 says that a listed commit is no reformat.
constexpr int kTrouble = 2;

// The status after -h, as git's commands give it.
constexpr int kShortUsageStatus = 129;

struct Options {
    // git rev-list's arguments for the walk, in the order given:
    // revisions and git's walking options (--all, --first-parent,
    // --since ...), after --default HEAD, so that HEAD is walked where
    // nothing else names a commit, as git log does.
    std::vector<std::string> walk;
    // Those of them that name the commits to walk from and to, as git
    // rev-parse reads them too (--default HEAD, revisions, --all,
    // --branches, --not ...): where a path that the walk never changes is
    // looked for.
    std::vector<std::string> revisions;
    std::vector<std::string> paths; // after --
    bool explain = false;
    bool check = false;
    std::string checkList; // --check's list; - is standard input
    Judging judging;
    int jobs = 0;
    // core.quotePath, which the program reads from git before it reads the
    // repository (git::ReadQuotePath): how paths are printed.
    bool quoteHighBytes = true;
};

// Reads the command line. Exits with status 0 after --help or --version,
// with kShortUsageStatus after -h, and with status 2 after a usage error,
// which it explains.
Options ParseOptions(int argc, char *argv[]);

} // namespace reformats

#endif
