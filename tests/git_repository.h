// SPDX-License-Identifier: MIT
// Repositories that the tests build with git: every git that a test
// runs, and every program under test, reads no configuration but the
// repository's own and writes commits of fixed authors and dates, one
// minute apart, so that a history's order is the order of its commits.
#ifndef KIT_TESTS_GIT_REPOSITORY_H
#define KIT_TESTS_GIT_REPOSITORY_H

#include <string>

// A word quoted for the shell.
std::string Quote(const std::string &word);

// Runs a shell command of the test's own (git, mostly); its output.
// Throws where it fails.
std::string Sh(const std::string &command);

// The text without the line ends and blanks at its end.
std::string Trimmed(std::string text);

struct Repository {
    std::string path;
    int clock = 0; // commits made so far, for their dates
};

// `git -C <repository> arguments`, its output.
std::string Git(const Repository &repo, const std::string &arguments);

// git init, with the branch main, and `options` (--object-format=sha256).
void Init(Repository &repo, const std::string &options = "");

// Writes a file of the work tree, and the folders on its way.
void Put(const Repository &repo, const std::string &name, const std::string &content);

// The date of the repository's next commit, as git takes it.
std::string NextDate(Repository &repo);

// Commits what the work tree holds (every change, with `addAll`), or
// what the index holds; its id.
std::string Commit(Repository &repo, const std::string &subject, bool addAll = true);

#endif
