// SPDX-License-Identifier: MIT
// git's plumbing commands run as child processes, over pipes: the one way
// this program reads a repository, so that it reads every repository that
// the user's git reads (packs, loose objects, SHA-1 and SHA-256, reftable,
// shallow clones, worktrees) and sees what git sees. Each command is given
// its options and arguments as an argument vector, never through a shell,
// and revisions after --end-of-options, so that no name can turn into an
// option.
//
// git says what went wrong on its own standard error, which is ours; a
// command that fails ends the run with "<program>: git <command> failed".
#ifndef GIT_PROCESS_H
#define GIT_PROCESS_H

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace git {

struct GitProcess {
    pid_t pid = -1;
    int input = -1;     // its standard input, where this process writes it
    int output = -1;    // its standard output, where this process reads it
    std::string name;   // "git diff-tree", for messages
};

// Where a command's standard input comes from.
constexpr int kNoInput = -1;    // /dev/null
constexpr int kPipedInput = -2; // a pipe that this process writes (GitProcess::input)

// Starts `git arguments...`, its standard input from `input` (kNoInput,
// kPipedInput, or a descriptor that it takes over: the parent's copy is
// closed) and its standard output on a pipe (GitProcess::output) or, where
// `readOutput` is false, on /dev/null. A git that cannot be started ends
// the run.
GitProcess StartGit(const std::vector<std::string> &arguments, int input, bool readOutput = true);

// Closes this process's ends of the pipes and waits for the command; true
// when it ended with status 0. Otherwise says that it failed, unless
// `quiet`.
bool FinishGit(GitProcess &git, bool quiet = false);

// Waits for a command that stopped short (its output ended too soon, its
// input was refused) and ends the run: "<program>: git <command> failed",
// after what git said.
[[noreturn]] void EndRunAfter(GitProcess &git);

// Writes all of `bytes` to the command's standard input; false when it
// has gone (its read end closed), which its own status then explains. A
// command that goes away never ends this process by SIGPIPE.
bool WriteToGit(GitProcess &git, std::string_view bytes);

// Closes the command's standard input: it has been given all.
void EndInput(GitProcess &git);

// Runs a command to its end and gives its whole output; false when it
// failed (said unless `quiet`). For short outputs only.
bool RunGit(const std::vector<std::string> &arguments, std::string &output, bool quiet = false);

} // namespace git

#endif
