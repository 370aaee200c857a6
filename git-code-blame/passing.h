// SPDX-License-Identifier: MIT
// How a child version of the file comes from its parent: which of its
// units each unit of the child is, and which of its lines each line is.
// The units that both begin and end with, up to lines that start in both,
// are one another. Then lines, as git blame compares them: a line that the
// line diff keeps keeps its units, where they are the same units (a line
// that a comment opened above has turned into words is not). Tokens then
// where lines differ, between the units kept: a token that a formatter
// only moved to another line, or re-indented, is the same token. Include
// lines and using-declarations that a block reordered keep their origin
// too; and, where asked, a run of tokens moved elsewhere in the file.
#ifndef CODE_BLAME_PASSING_H
#define CODE_BLAME_PASSING_H

#include "file_version.h"

#include <cstdint>
#include <vector>

namespace codeblame {

constexpr std::int32_t kNew = -1;  // no unit or line of the parent

struct Passing {
    std::vector<std::int32_t> unitFrom;  // by the child's unit: the parent's that it is, or kNew
    std::vector<std::int32_t> lineFrom;  // by the child's line: the parent's that the line diff kept, or kNew
};

struct PassingRules {
    bool moves = false;          // runs of tokens found elsewhere in the parent are theirs
    bool keepReordered = true;   // include and using lines that a block reordered are the parent's
};

// Maps `child` onto `parent`, by `rules`.
void MapVersions(const Version &parent, const Version &child, PassingRules rules, Passing &passing);

// Guesses, for a commit that blame is told to look past, a parent's unit
// for each child unit that MapVersions left new: the one at the same
// place between the units kept, and the same for lines.
void GuessPastIgnored(const Version &parent, Passing &passing);

} // namespace codeblame

#endif
