// SPDX-License-Identifier: MIT
// Blame by tokens, as git blame passes blame by lines: every unit of the
// final version (its tokens, and the words of its comments), and every
// line on which none stands, starts with the final commit as its suspect,
// and passes from a commit to the parent that it came from, until a commit
// is found that it did not come from: that commit made it. Commits are
// taken newest first, each child before its parents, from the streams of
// the file's history (history.h), one per path that the file has had.
#ifndef CODE_BLAME_BLAME_H
#define CODE_BLAME_BLAME_H

#include "file_version.h"
#include "history.h"
#include "passing.h"

#include "git/object_reader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace codeblame {

// A version of the file at a commit: what blame suspects.
struct Origin {
    std::string commit;          // its id; all zeros for the work tree's
    std::string path;
    std::string blob;            // empty for the work tree's, whose bytes Scoreboard::final holds
    std::int32_t previous = -1;  // the origin it was first compared with, in its parent
    bool boundary = false;       // a root (or a shallow clone's boundary): ^ in the output
    bool ignored = false;        // a commit that blame looks past: what it keeps, it could not pass
    std::vector<std::int32_t> pending;  // the things still suspected of it
};

// A unit of the final version, or a line of it on which no unit stands.
struct Suspected {
    std::int32_t origin = -1;  // where it stands now, or, once guilty, the origin that made it;
                               // -1 where it stands on no line to show
    std::int32_t at = 0;       // its unit's (or line's) index in that origin's version
    bool guilty = false;
    bool ignored = false;      // passed past a commit that blame looks past, by a guess
    std::uint64_t order = 0;   // when it was found guilty: the earlier, the newer its commit
    std::uint32_t line = 0;    // once guilty: its line in the version that made it, from 1
};

struct BlameSetup {
    std::string start;                 // the final commit; empty for the work tree
    std::string path;                  // the file in the repository
    std::string finalBytes;            // the final version
    std::string workTreeParent;        // for the work tree: its parent, HEAD, or empty
    std::size_t hexDigits = 40;        // of an object's name
    std::vector<std::pair<long, long>> lines;  // the lines to show, [from, to) each, in order
    std::vector<std::string> walking;  // git log's options (--first-parent)
    std::set<std::string> ignored;     // commits to look past
    PassingRules rules;
    bool root = false;                 // a root commit is no boundary
    tokens::Dialect dialect = tokens::Dialect::Cxx;
};

struct Scoreboard {
    Version final;
    std::vector<Origin> origins;
    std::map<std::pair<std::string, std::string>, std::int32_t> originOf;  // by commit and path
    std::vector<Suspected> suspects;  // the final units, then the lines that no unit stands on
    std::vector<std::int32_t> bareLines;  // those lines
    std::uint64_t guiltyFound = 0;
};

// Assigns the blame of every unit and bare line on the lines to show.
// Throws Trouble.
void AssignBlame(const BlameSetup &setup, git::ObjectReader &objects, Scoreboard &board);

// The id that git gives the work tree's version.
std::string WorkTreeId(std::size_t hexDigits);

} // namespace codeblame

#endif
