// SPDX-License-Identifier: MIT
#include "final_version.h"

#include "repository_path.h"

#include "common/read_retrying.h"
#include "git/file_kinds.h"
#include "git/project_language.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace codeblame {
namespace {

std::string WithoutLineEnd(std::string text) {
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The commit that `rev` names, as git blame asks for it.
std::string CommitNamed(git::ObjectReader &objects, const std::string &rev) {
    const git::ObjectHeader commit = git::LookUpObject(objects, rev + "^{commit}");
    if (!commit.found)
        throw git::Trouble("bad revision '" + rev + "'");
    return commit.id;
}

// All the bytes of a descriptor, or of the file it names.
std::string ReadAll(int fd, const std::string &name) {
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = kit::ReadRetrying(fd, buffer, sizeof buffer);
        if (n < 0)
            throw git::Trouble("cannot read '" + name + "': " + std::strerror(errno));
        if (n == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string ReadFile(const std::string &name, const char *what) {
    if (name == "-")
        return ReadAll(STDIN_FILENO, "standard input");
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw git::Trouble(std::string(what) + " '" + name + "': " + std::strerror(errno));
    std::string bytes = ReadAll(fd, name);
    close(fd);
    return bytes;
}

// The work tree's file, as git blame reads it: a symlink's target's
// name, a file's bytes.
std::string ReadWorkTreeFile(const std::string &name) {
    struct stat s;
    if (lstat(name.c_str(), &s) != 0)
        throw git::Trouble("Cannot lstat '" + name + "': " + std::strerror(errno));
    if (S_ISLNK(s.st_mode)) {
        std::string target(static_cast<std::size_t>(s.st_size) + 1, '\0');
        const ssize_t n = readlink(name.c_str(), target.data(), target.size());
        if (n < 0)
            throw git::Trouble("cannot readlink '" + name + "': " + std::strerror(errno));
        target.resize(static_cast<std::size_t>(n));
        return target;
    }
    return ReadFile(name, "cannot open");
}

// Whether git holds the path in `commit`, or, for the work tree, in HEAD
// or the index, as git blame insists before it blames a work tree's file.
bool Tracked(git::ObjectReader &objects, const std::string &commit, const std::string &path, bool orIndexed) {
    const auto isBlob = [&](const std::string &name) {
        const git::ObjectHeader header = git::LookUpObject(objects, name);
        return header.found && header.type == "blob";
    };
    return (!commit.empty() && isBlob(commit + ":" + path)) || (orIndexed && isBlob(":0:" + path));
}

// How the file's name says that it is read, its attributes asked where
// it has no ending (C++'s standard headers): git blame's where none says
// C or C++.
git::SourceName NameKind(const std::string &path) {
    const git::SourceName kind = git::SourceNameOf(path);
    if (kind != git::SourceName::None || !git::HasNoEnding(path))
        return kind;
    const std::string said = git::Run({"check-attr", "diff", "--", path});
    return said.size() >= 6 && said.compare(said.size() - 6, 6, ": cpp\n") == 0 ? git::SourceName::Header
                                                                                : git::SourceName::None;
}

// git's own test of a binary file: a NUL among its first 8000 bytes.
bool LooksBinary(const std::string &bytes) {
    return std::memchr(bytes.data(), '\0', std::min<std::size_t>(bytes.size(), 8000)) != nullptr;
}

tokens::Dialect DialectOf(git::SourceName kind, git::ObjectReader &objects, const std::string &commit) {
    if (kind == git::SourceName::C)
        return tokens::Dialect::C;
    if (kind == git::SourceName::Cxx || commit.empty())
        return tokens::Dialect::Cxx;
    const git::ObjectHeader tree = git::LookUpObject(objects, commit + "^{tree}");
    git::ProjectLanguage language;
    return !tree.found || git::TreeHoldsCxx(language, objects, tree.id) ? tokens::Dialect::Cxx : tokens::Dialect::C;
}

} // namespace

Repository FindRepository() {
    // --show-cdup, from the current folder to the top, is empty where
    // there is no work tree.
    const std::string said = git::Run({"rev-parse", "--is-inside-work-tree", "--show-prefix", "--show-cdup"},
                                      git::Failing::Quietly);
    Repository r;
    const std::size_t first = said.find('\n');
    const std::size_t second = said.find('\n', first + 1);
    r.workTree = said.compare(0, first, "true") == 0;
    if (!r.workTree)
        return r;
    r.prefix = said.substr(first + 1, second - first - 1);
    const std::string cdup = WithoutLineEnd(said.substr(second + 1));
    char top[PATH_MAX];
    if (realpath(cdup.empty() ? "." : cdup.c_str(), top) == nullptr)
        throw git::Trouble("cannot find the work tree's top: " + std::string(std::strerror(errno)));
    r.top = top;
    return r;
}

FinalVersion FindFinalVersion(const Options &options, const Repository &repository, git::ObjectReader &objects) {
    FinalVersion f;
    f.path = RepositoryPath(options.file, repository.prefix, repository.top);
    // Without a revision, the work tree's file; in a bare repository, HEAD's.
    const bool workTree = (options.rev.empty() && repository.workTree) || !options.contents.empty();
    const std::string rev = options.rev.empty() ? "HEAD" : options.rev;
    std::string commit;
    if (!workTree || !options.rev.empty())
        commit = CommitNamed(objects, rev);
    else if (const git::ObjectHeader head = git::LookUpObject(objects, "HEAD^{commit}"); head.found)
        commit = head.id;
    if (!Tracked(objects, commit, f.path, workTree && options.rev.empty()))
        throw git::Trouble("no such path '" + f.path + "' in " + rev);
    const git::SourceName kind = NameKind(f.path);
    if (kind == git::SourceName::None)
        return f;
    if (!workTree) {
        f.start = commit;
        const git::ObjectHeader blob = git::ReadWholeObject(objects, commit + ":" + f.path, f.bytes);
        if (!blob.found)
            throw git::Trouble("the file's blob in " + rev + " is missing or corrupt", git::TakeSaid(objects));
    } else {
        f.parent = commit;
        f.bytes = options.contents.empty() ? ReadWorkTreeFile(f.path)
                                           : ReadFile(options.contents, "cannot open");
    }
    if (LooksBinary(f.bytes))
        return f;
    f.tokens = true;
    f.dialect = DialectOf(kind, objects, commit);
    return f;
}

} // namespace codeblame
