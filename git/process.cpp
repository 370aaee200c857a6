// SPDX-License-Identifier: MIT
#include "git/process.h"

#include "common/program_name.h"
#include "common/read_retrying.h"
#include "common/temporary_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

extern char **environ;

namespace git {
namespace {

[[noreturn]] void Refuse(const std::string &what, int error) { throw Trouble(what + ": " + std::strerror(error)); }

// The two ends of a new pipe, both closed on exec: a child gets only the
// end that its file actions give it, so that no command holds another's
// pipe open (a reader would then never see its end).
void MakePipe(int ends[2]) {
    if (pipe2(ends, O_CLOEXEC) != 0)
        Refuse("pipe", errno);
}

// The descriptor becomes -1 once closed, so a second call does nothing: Finish may follow EndInput
// without closing a number that another file has since been given.
void CloseIfOpen(int &fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

std::string CommandName(const std::vector<std::string> &arguments) {
    return arguments.empty() ? std::string("git") : "git " + arguments.front();
}

// How a command that did not end with status 0 ended.
std::string HowItEnded(const Process &git, int status) {
    if (WIFSIGNALED(status))
        return git.name + " was killed by signal " + std::to_string(WTERMSIG(status));
    return git.name + " failed";
}

} // namespace

Trouble::Trouble(const std::string &message, std::string gitSaid)
    : std::runtime_error(message), said(std::move(gitSaid)) {}

void Tell(const Trouble &trouble) {
    std::fputs(trouble.said.c_str(), stderr);
    if (!trouble.said.empty() && trouble.said.back() != '\n')
        std::fputc('\n', stderr);
    if (*trouble.what() != '\0')
        std::fprintf(stderr, "%s: %s\n", kit::ProgramName(), trouble.what());
}

Process Start(const std::vector<std::string> &arguments, int input, bool readOutput) {
    Process git;
    git.name = CommandName(arguments);
    git.errors = kit::OpenTemporaryFile();
    if (git.errors < 0)
        Refuse("a temporary file for what " + git.name + " says", errno);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        Refuse("posix_spawn_file_actions_init", ENOMEM);
    int inputPipe[2] = {-1, -1}, outputPipe[2] = {-1, -1};
    int failed = 0;
    if (input == kPipedInput) {
        MakePipe(inputPipe);
        failed |= posix_spawn_file_actions_adddup2(&actions, inputPipe[0], STDIN_FILENO);
    } else if (input == kNoInput) {
        failed |= posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    } else {
        failed |= posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    }
    if (readOutput) {
        MakePipe(outputPipe);
        failed |= posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDOUT_FILENO);
    } else {
        failed |= posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    failed |= posix_spawn_file_actions_adddup2(&actions, git.errors, STDERR_FILENO);
    if (failed != 0)
        Refuse("posix_spawn_file_actions", failed);

    std::vector<std::string> argv{"git"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char *> pointers;
    // The pointers are taken only once argv is complete, since a vector that grows moves its
    // strings and would leave them dangling.
    for (std::string &a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const int error = posix_spawnp(&git.pid, "git", &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (input >= 0)
        close(input);
    // The parent must drop its copies of the child's ends: while it held the output pipe's write
    // end, reading would never reach the end, and while it held the input pipe's read end, Write
    // would never get EPIPE.
    CloseIfOpen(inputPipe[0]);
    CloseIfOpen(outputPipe[1]);
    if (error != 0) {
        CloseIfOpen(inputPipe[1]);
        CloseIfOpen(outputPipe[0]);
        CloseIfOpen(git.errors);
        Refuse("cannot run git", error);
    }
    git.input = inputPipe[1];
    git.output = outputPipe[0];
    return git;
}

std::string TakeSaid(Process &git) {
    std::string said;
    char buffer[4096];
    for (;;) {
        // The child writes through a duplicate of this descriptor and so shares its file offset.
        // pread leaves that offset alone, and errorsTaken keeps our own place: after 120 bytes are
        // taken, the next call starts at 120.
        const ssize_t n = pread(git.errors, buffer, sizeof buffer, static_cast<off_t>(git.errorsTaken));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return said;
        said.append(buffer, static_cast<std::size_t>(n));
        git.errorsTaken += static_cast<std::uint64_t>(n);
    }
}

std::string Finish(Process &git) {
    // Both ends close before the wait: a command that reads its input to the end, or is stuck
    // writing to a full pipe, could otherwise keep waitpid from ever returning.
    CloseIfOpen(git.input);
    CloseIfOpen(git.output);
    int status = 0;
    while (waitpid(git.pid, &status, 0) < 0) {
        if (errno != EINTR)
            Refuse("waitpid", errno);
    }
    // Marks the child as waited for, so that Stop returns at once and Fail does not wait again for
    // a pid that the system may reuse.
    git.pid = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::string() : HowItEnded(git, status);
}

void Stop(Process &git) {
    if (git.pid < 0)
        return;
    if (kill(git.pid, SIGKILL) != 0 && errno != ESRCH)
        Refuse("kill", errno);
    Finish(git);
}

void Fail(Process &git, const std::string &message) {
    // Waits first, so that what git says as it ends is in the file before TakeSaid reads it.
    const std::string ended = git.pid >= 0 ? Finish(git) : std::string();
    std::string said = TakeSaid(git);
    CloseIfOpen(git.errors);
    // With no message given, a command that ended with status 0 still gets one, such as "git
    // cat-file stopped short".
    throw Trouble(message.empty() ? (ended.empty() ? git.name + " stopped short" : ended) : message, std::move(said));
}

// SIGPIPE is held back on this thread while it writes, and the one that a
// write to a pipe with no reader raises is taken before it is let go: the
// write's EPIPE says it all. Standard output keeps the default, so that
// `git reformats | head` ends as quietly as any filter.
bool Write(Process &git, std::string_view bytes) {
    sigset_t pipeSignal, before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    bool written = true;
    int error = 0;
    while (!bytes.empty()) {
        const ssize_t n = write(git.input, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (errno == EPIPE) {
                const timespec now{0, 0};
                // The zero timeout takes the SIGPIPE that is already pending and never waits for
                // one.
                sigtimedwait(&pipeSignal, nullptr, &now);
            } else {
                error = errno;
            }
            written = false;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    // Thrown only after the signal mask is put back, or this thread would go on with SIGPIPE
    // blocked. EPIPE leaves error at 0, so it gives false instead.
    if (error != 0)
        Refuse("write to " + git.name, error);
    return written;
}

void EndInput(Process &git) { CloseIfOpen(git.input); }

std::string Run(const std::vector<std::string> &arguments, Failing failing) {
    Process git = Start(arguments, kNoInput);
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t n = kit::ReadRetrying(git.output, buffer, sizeof buffer);
        if (n < 0) {
            const int error = errno;
            Fail(git, "read from " + git.name + ": " + std::strerror(error));
        }
        if (n == 0)
            break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    // The output has been read to its end by now, so closing the pipe here cuts nothing off.
    const std::string ended = Finish(git);
    std::string said = TakeSaid(git);
    CloseIfOpen(git.errors);
    if (!ended.empty()) {
        // Decided before `said` is moved: the arguments of one call are
        // evaluated in no set order.
        const bool saidItAll = failing == Failing::Quietly && !said.empty();
        throw Trouble(saidItAll ? std::string() : ended, std::move(said));
    }
    std::fputs(said.c_str(), stderr);
    return output;
}

} // namespace git
