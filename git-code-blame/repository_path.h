// SPDX-License-Identifier: MIT
// The file named on the command line as git names it: its path from the
// top of the work tree, whatever folder the command runs in, and whether
// it is given as a relative path, with . and .., or as an absolute one.
#ifndef CODE_BLAME_REPOSITORY_PATH_H
#define CODE_BLAME_REPOSITORY_PATH_H

#include <string>

namespace codeblame {

// `given`'s path in the repository, from `prefix` (the current folder's
// path from the top, with its trailing slash, as git rev-parse
// --show-prefix gives it) and `top` (the top's absolute path; empty where
// there is no work tree). Throws Trouble where it lies outside.
std::string RepositoryPath(const std::string &given, const std::string &prefix, const std::string &top);

// A name given on the command line, of a file to read, as it must be
// written once the command has moved to the work tree's top: absolute.
// "-" (standard input) and the empty name stay as they are.
std::string FromCurrentFolder(const std::string &name);

} // namespace codeblame

#endif
