// SPDX-License-Identifier: MIT
#include "git_repository.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

// Runs git through the shell for tests: commands are built as strings with their variable words
// quoted, run through popen, and a nonzero status becomes an exception. A global test environment
// first sets variables that child processes inherit, so no user or system configuration and no
// outer GIT_DIR reaches git. Init must come before Commit, which steps the repository's clock and
// gives git the resulting date for that one command.
struct QuietGit : ::testing::Environment {
    void SetUp() override {
        setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        setenv("GIT_AUTHOR_NAME", "A U Thor", 1);
        setenv("GIT_AUTHOR_EMAIL", "author@example.com", 1);
        setenv("GIT_COMMITTER_NAME", "C O Mitter", 1);
        setenv("GIT_COMMITTER_EMAIL", "committer@example.com", 1);
        unsetenv("GIT_DIR");
        unsetenv("GIT_WORK_TREE");
    }
};
// Registered during static initialization, because gtest must know it before RUN_ALL_TESTS starts.
// gtest owns the object and deletes it.
const auto *const kQuietGit = ::testing::AddGlobalTestEnvironment(new QuietGit);

} // namespace

std::string Quote(const std::string &word) {
    std::string quoted = "'";
    // Within single quotes the shell reads all but the quote itself literally, so a quote closes
    // the string, stands escaped and opens it again: it's becomes 'it'\''s'.
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Sh(const std::string &command) {
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("popen failed");
    std::string out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // This is a wait status, not an exit code: on Linux, a command that exits with 1 shows as 256
    // in the message.
    const int status = pclose(pipe);
    if (status != 0)
        throw std::runtime_error("failed (" + std::to_string(status) + "): " + command);
    return out;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string Git(const Repository &repo, const std::string &arguments) {
    return Sh("git -C " + Quote(repo.path) + " " + arguments);
}

void Init(Repository &repo, const std::string &options) {
    Sh("git init -q -b main " + options + " " + Quote(repo.path));
}

void Put(const Repository &repo, const std::string &name, const std::string &content) {
    const std::filesystem::path file = std::filesystem::path(repo.path) / name;
    std::filesystem::create_directories(file.parent_path());
    FILE *out = fopen(file.c_str(), "wb");
    if (out == nullptr || fwrite(content.data(), 1, content.size(), out) != content.size() || fclose(out) != 0)
        throw std::runtime_error("cannot write " + file.string());
}

std::string NextDate(Repository &repo) {
    // Stepped before use, so the first date is 1798761660. Each call uses up a minute, whether or
    // not a commit follows.
    repo.clock++;
    return std::to_string(1798761600 + 60 * repo.clock) + " +0000";
}

std::string Commit(Repository &repo, const std::string &subject, bool addAll) {
    const std::string date = NextDate(repo);
    if (addAll)
        Git(repo, "add -A");
    Sh("GIT_AUTHOR_DATE=" + Quote(date) + " GIT_COMMITTER_DATE=" + Quote(date) + " git -C " + Quote(repo.path) +
       " commit -q --allow-empty -m " + Quote(subject));
    return Trimmed(Git(repo, "rev-parse HEAD"));
}
