// SPDX-License-Identifier: MIT
// The commits that blame looks past, as git blame reads them: the lists
// of blame.ignoreRevsFile and --ignore-revs-file, in that order, an empty
// name emptying what came before, then each --ignore-rev; each peeled to
// its commit. A list's name that no object has is passed over; a line
// that is no full name ends the run, as it ends git's.
#ifndef CODE_BLAME_IGNORED_COMMITS_H
#define CODE_BLAME_IGNORED_COMMITS_H

#include "git/object_reader.h"

#include <set>
#include <string>
#include <vector>

namespace codeblame {

struct ListFile {
    std::string path;   // where to open it
    std::string given;  // its name as given, for messages
};

// Throws Trouble where a list cannot be read or holds what is no name,
// or where an --ignore-rev names no commit.
std::set<std::string> ReadIgnoredCommits(const std::vector<ListFile> &files, const std::vector<std::string> &revs,
                                         std::size_t digits, git::ObjectReader &objects);

} // namespace codeblame

#endif
