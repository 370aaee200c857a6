// SPDX-License-Identifier: MIT
#include "git/process.h"

#include "common/fail.h"
#include "common/program_name.h"
#include "common/read_retrying.h"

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

// The two ends of a new pipe, both closed on exec: a child gets only the
// end that its file actions give it, so that no command holds another's
// pipe open (a reader would then never see its end).
void MakePipe(int ends[2]) {
    if (pipe2(ends, O_CLOEXEC) != 0)
        kit::Fail("pipe", errno);
}

void CloseIfOpen(int &fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

std::string CommandName(const std::vector<std::string> &arguments) {
    return arguments.empty() ? std::string("git") : "git " + arguments.front();
}

} // namespace

GitProcess StartGit(const std::vector<std::string> &arguments, int input, bool readOutput) {
    GitProcess git;
    git.name = CommandName(arguments);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        kit::Fail("posix_spawn_file_actions_init", ENOMEM);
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
    if (failed != 0)
        kit::Fail("posix_spawn_file_actions", failed);

    std::vector<std::string> argv{"git"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char *> pointers;
    for (std::string &a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const int error = posix_spawnp(&git.pid, "git", &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        kit::Fail("cannot run git", error);

    if (input >= 0)
        close(input);
    CloseIfOpen(inputPipe[0]);
    git.input = inputPipe[1];
    CloseIfOpen(outputPipe[1]);
    git.output = outputPipe[0];
    return git;
}

bool FinishGit(GitProcess &git, bool quiet) {
    CloseIfOpen(git.input);
    CloseIfOpen(git.output);
    int status = 0;
    while (waitpid(git.pid, &status, 0) < 0) {
        if (errno != EINTR)
            kit::Fail("waitpid", errno);
    }
    git.pid = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    if (!quiet) {
        const std::string message =
            WIFSIGNALED(status) ? git.name + " was killed by signal " + std::to_string(WTERMSIG(status))
                                : git.name + " failed";
        std::fprintf(stderr, "%s: %s\n", kit::ProgramName(), message.c_str());
    }
    return false;
}

void EndRunAfter(GitProcess &git) {
    FinishGit(git, true);
    kit::FailSaying((git.name + " failed").c_str());
}

// SIGPIPE is held back on this thread while it writes, and the one that a
// write to a pipe with no reader raises is taken before it is let go: the
// write's EPIPE says it all. Standard output keeps the default, so that
// `git reformats | head` ends as quietly as any filter.
bool WriteToGit(GitProcess &git, std::string_view bytes) {
    sigset_t pipeSignal, before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    bool written = true;
    while (!bytes.empty()) {
        const ssize_t n = write(git.input, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (errno != EPIPE)
                kit::Fail(("write to " + git.name).c_str(), errno);
            const timespec now{0, 0};
            sigtimedwait(&pipeSignal, nullptr, &now);
            written = false;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return written;
}

void EndInput(GitProcess &git) { CloseIfOpen(git.input); }

bool RunGit(const std::vector<std::string> &arguments, std::string &output, bool quiet) {
    GitProcess git = StartGit(arguments, kNoInput);
    output.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = kit::ReadRetrying(git.output, buffer, sizeof buffer);
        if (n < 0)
            kit::Fail(("read from " + git.name).c_str(), errno);
        if (n == 0)
            break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    return FinishGit(git, quiet);
}

} // namespace git
