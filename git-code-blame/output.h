// SPDX-License-Identifier: MIT
// The blame written as git blame writes it, in each of its formats: the
// default (with -s, -e, -l, -n, -f, -t, -b, --abbrev, --date), the
// porcelain and line-porcelain formats, and --incremental. Each line is
// given the commit that last changed what it says: of the units that stand
// on it, the one whose commit came last, the formatters' punctuation and
// namespace comments aside unless they are all that the line holds; a
// line that no unit stands on takes the commit of its own.
#ifndef CODE_BLAME_OUTPUT_H
#define CODE_BLAME_OUTPUT_H

#include "blame.h"
#include "options.h"

#include "common/line_output.h"
#include "git/object_reader.h"

#include <string>
#include <vector>

namespace codeblame {

struct OutputSetup {
    const Options &options;
    std::string path;            // the file in the repository
    std::size_t hexDigits = 40;  // of a whole object name
    bool quoteHighBytes = true;  // core.quotePath
    bool markIgnored = false;    // blame.markIgnoredLines
    bool markUnblamable = false; // blame.markUnblamableLines
    std::string dateMode;        // git log --date's mode
    std::vector<std::pair<long, long>> lines;  // the lines to show, [from, to) each, in order
};

// Writes the blame of the lines to show. Throws Trouble.
void WriteBlame(const OutputSetup &setup, const Scoreboard &board, git::ObjectReader &objects,
                kit::LineOutput &output);

} // namespace codeblame

#endif
