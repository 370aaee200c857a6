// SPDX-License-Identifier: MIT
// git-reformats' command line, in the ways of git's own commands:
// revisions, then `--` and paths; options anywhere before `--`.
#ifndef REFORMATS_OPTIONS_H
#define REFORMATS_OPTIONS_H

#include "verdict.h"

#include <string>
#include <vector>

namespace reformats {

// The status of a run that could not be done: a usage error, a repository
// that cannot be read. Status 1 says that a listed commit is no reformat.
constexpr int kTrouble = 2;

struct Options {
    std::vector<std::string> revisions;  // as git log takes them; HEAD where none
    std::vector<std::string> paths;      // after --
    bool explain = false;
    bool check = false;
    std::string checkList;               // --check's list; - is standard input
    Judging judging;
    int jobs = 0;
};

// Reads the command line. Exits with status 0 after --help or --version,
// and with status 2 after a usage error, which it explains.
Options ParseOptions(int argc, char *argv[]);

} // namespace reformats

#endif
