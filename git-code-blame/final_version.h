// SPDX-License-Identifier: MIT
// What is blamed, as git blame finds it: the commit to start from (or the
// work tree's file, as a commit of its own on top of HEAD), the path in
// the repository, the final bytes, and how the file's name and bytes say
// it is read: as C, as C++, or by git blame itself.
#ifndef CODE_BLAME_FINAL_VERSION_H
#define CODE_BLAME_FINAL_VERSION_H

#include "options.h"

#include "git/object_reader.h"
#include "tokens/dialect.h"

#include <string>

namespace codeblame {

struct Repository {
    bool workTree = false;  // there is one, and the command runs in it
    std::string prefix;     // the current folder's path from its top, '/'-ended
    std::string top;        // its top, where there is one
};

// Where the command runs. Throws Trouble outside a repository.
Repository FindRepository();

struct FinalVersion {
    std::string start;    // the commit to start from; empty for the work tree's file
    std::string parent;   // for the work tree's file: the commit under it, or empty
    std::string path;     // in the repository
    std::string bytes;
    bool tokens = false;  // C or C++ text, blamed by its tokens; else git blame's
    tokens::Dialect dialect = tokens::Dialect::Cxx;
};

// Finds the final version that `options` name, the command run at the
// work tree's top. Throws Trouble where the revision or the path names
// nothing.
FinalVersion FindFinalVersion(const Options &options, const Repository &repository, git::ObjectReader &objects);

} // namespace codeblame

#endif
