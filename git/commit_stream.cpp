// SPDX-License-Identifier: MIT
#include "git/commit_stream.h"

#include "common/fail.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace git {
namespace {

[[noreturn]] void Malformed(GitProcess &git) {
    FinishGit(git, true);
    kit::FailSaying(("could not read what " + git.name + " said").c_str());
}

void Append(std::string &fields, std::string_view field) {
    fields.append(field);
    fields.push_back('\0');
}

} // namespace

namespace {

void OpenIdFile(IdFile &ids) {
    if (ids.file != nullptr)
        return;
    ids.file = std::tmpfile();
    if (ids.file == nullptr)
        kit::Fail("tmpfile", errno);
}

} // namespace

void AddId(IdFile &ids, std::string_view id) {
    OpenIdFile(ids);
    if (std::fwrite(id.data(), 1, id.size(), ids.file) != id.size() || std::fputc('\n', ids.file) == EOF)
        kit::Fail("write to a temporary file", errno);
    ids.ids++;
}

GitProcess StartDiffTree(IdFile &ids, const std::vector<std::string> &paths) {
    OpenIdFile(ids);
    if (std::fflush(ids.file) != 0)
        kit::Fail("write to a temporary file", errno);
    const int fd = fcntl(fileno(ids.file), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        kit::Fail("fcntl", errno);
    std::fclose(ids.file);
    ids = IdFile{};
    if (lseek(fd, 0, SEEK_SET) != 0)
        kit::Fail("lseek", errno);
    std::vector<std::string> arguments{"diff-tree", "--stdin", "--always", "-r", "-z", "--raw", "-M", kCommitFormat, "--"};
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    return StartGit(arguments, fd);
}

void StartCommitStream(CommitStream &stream, GitProcess &diffTree) {
    stream.git = &diffTree;
    stream.fields = std::make_unique<kit::RecordReader>(diffTree.output);
}

bool NextCommit(CommitStream &s, std::string &fields) {
    Commit finished;
    for (;;) {
        switch (kit::ReadRecord(*s.fields, '\0', s.field)) {
        case kit::Record::Read: break;
        // No path or subject is this long: git's paths end at 4096 bytes.
        case kit::Record::TooLong: Malformed(*s.git);
        case kit::Record::Failed: kit::Fail(("read from " + s.git->name).c_str(), errno);
        case kit::Record::End:
            if (!HoldsCommit(s.reader))
                return false;
            if (s.reader.next == FieldStep::Subject || s.reader.next == FieldStep::Separator ||
                s.reader.next == FieldStep::OldPath ||
                s.reader.next == FieldStep::NewPath)
                Malformed(*s.git);
            s.reader = CommitReader{};
            fields = std::move(s.pending);
            s.pending.clear();
            return true;
        }
        switch (TakeField(s.reader, s.field, finished)) {
        case FieldMeans::Taken: Append(s.pending, s.field); break;
        case FieldMeans::NewCommit:
            fields = std::move(s.pending);
            s.pending.clear();
            Append(s.pending, s.field);
            return true;
        case FieldMeans::Malformed: Malformed(*s.git);
        }
    }
}

Commit ParseCommit(const std::string &fields) {
    CommitReader reader;
    Commit finished;
    std::string_view rest = fields;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        TakeField(reader, rest.substr(0, end), finished);
        rest.remove_prefix(end + 1);
    }
    return std::move(reader.commit);
}

} // namespace git
