// SPDX-License-Identifier: MIT
// How a project reads its .h files: as C where the commit's tree holds no
// C++ source file, as C++ otherwise, as the project's compilers would. A
// tree's answer is kept by its id, so that the commits of a history, whose
// trees share most of their subtrees, each read only what changed.
#ifndef GIT_PROJECT_LANGUAGE_H
#define GIT_PROJECT_LANGUAGE_H

#include "git/object_reader.h"

#include <string>
#include <unordered_map>

namespace git {

struct ProjectLanguage {
    std::unordered_map<std::string, bool> holdsCxx; // by tree id
};

// Whether the tree, or a tree within it, holds a file with a C++ ending.
// Throws Trouble where a tree cannot be read.
bool TreeHoldsCxx(ProjectLanguage &known, git::ObjectReader &objects, const std::string &tree);

} // namespace git

#endif
