// SPDX-License-Identifier: MIT
// git's plumbing commands run as child processes, over pipes: the one way
// the kit reads a repository, so that it reads every repository that the
// user's git reads (packs, loose objects, SHA-1 and SHA-256, reftable,
// shallow clones, worktrees) and sees what git sees. Each command is given
// its options and arguments as an argument vector, never through a shell,
// and names where no option can stand (after --end-of-options, or among
// options that the caller has read as git reads them), so that no name can
// turn into an option.
//
// What a command says on its standard error is kept in a file of ours,
// not let through at once: a program that reads on several threads says
// it in its place among what it prints, after the lines that come before
// it, whatever thread read what.
#ifndef GIT_PROCESS_H
#define GIT_PROCESS_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace git {

// What ended a talk with git: a message of ours ("git diff-tree failed"),
// and what git said before it on its standard error, which belongs in
// front of it. An empty message says that git's words say it all.
struct Trouble : std::runtime_error {
    explicit Trouble(const std::string &message, std::string said = {});
    std::string said;
};

// Writes what git said, then "<program>: <message>", on standard error.
void Tell(const Trouble &trouble);

struct Process {
    pid_t pid = -1;
    int input = -1;                // its standard input, where this process writes it
    int output = -1;               // its standard output, where this process reads it
    int errors = -1;               // its standard error: an unlinked file of ours
    std::uint64_t errorsTaken = 0; // how much of that TakeSaid has given
    std::string name;              // "git diff-tree", for messages
};

// Where a command's standard input comes from.
constexpr int kNoInput = -1;    // /dev/null
constexpr int kPipedInput = -2; // a pipe that this process writes (Process::input)

// Starts `git arguments...`, its standard input from `input` (kNoInput,
// kPipedInput, or a descriptor that it takes over: the parent's copy is
// closed) and its standard output on a pipe (Process::output) or, where
// `readOutput` is false, on /dev/null. Throws Trouble where git cannot be
// started.
Process Start(const std::vector<std::string> &arguments, int input, bool readOutput = true);

// What the command has said on its standard error since this was last
// asked.
std::string TakeSaid(Process &git);

// Closes this process's ends of the pipes and waits for the command: the
// empty string where it ended with status 0, otherwise why not ("git
// diff-tree failed", "git cat-file was killed by signal 9").
std::string Finish(Process &git);

// Ends a command whose output is no longer wanted, which may have far to
// go before it writes again: it is killed, and waited for.
void Stop(Process &git);

// Waits for a command that stopped short (its output ended too soon, its
// input was refused, it said what cannot be read) and throws Trouble: what
// git said, then `message`, or where that is empty, how git ended.
[[noreturn]] void Fail(Process &git, const std::string &message = {});

// Writes all of `bytes` to the command's standard input; false when it
// has gone (its read end closed), which its own status then explains. A
// command that goes away never ends this process by SIGPIPE.
bool Write(Process &git, std::string_view bytes);

// Closes the command's standard input: it has been given all.
void EndInput(Process &git);

// How Run takes a failure.
enum class Failing {
    Said,    // with a message of ours after git's words
    Quietly, // git's words say it all ("not a git repository")
};

// Runs a command to its end and gives its whole output, for short outputs
// only; what it said on its standard error is passed on. Throws Trouble
// where it fails.
std::string Run(const std::vector<std::string> &arguments, Failing failing = Failing::Said);

} // namespace git

#endif
