// SPDX-License-Identifier: MIT
#include "git/commit_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace git {
namespace {

[[noreturn]] void Refuse(const std::string &what, int error) { throw Trouble(what + ": " + std::strerror(error)); }

void Append(std::string &fields, std::string_view field) {
    fields.append(field);
    fields.push_back('\0');
}

void OpenIdFile(CommitBatch &batch) {
    if (batch.file != nullptr)
        return;
    batch.file = std::tmpfile();
    if (batch.file == nullptr)
        Refuse("tmpfile", errno);
}

// The id that a header field names: "\x01<id> <parents>".
std::string_view HeaderId(std::string_view field) {
    if (!field.empty() && field.front() == '\n')
        field.remove_prefix(1);
    field.remove_prefix(1);
    return field.substr(0, field.find(' '));
}

// Why a commit's header cannot be the next commit given; empty where it
// is, and counted.
std::string Unexpected(CommitStream &s, std::string_view field) {
    if (s.returned == s.expected.size())
        return "git diff-tree spoke of a commit that it was not given";
    if (HeaderId(field) != s.expected[s.returned])
        return "git diff-tree said nothing of commit " + s.expected[s.returned];
    s.returned++;
    return {};
}

// Reads what is left of diff-tree's output and waits for it: how it
// ended, where it did not end well.
std::string Drain(CommitStream &s) {
    if (s.diffTree.pid < 0)
        return {};
    std::string rest;
    while (kit::ReadRecord(*s.fields, '\0', rest) != kit::Record::End && !s.fields->ended)
        ;
    return Finish(s.diffTree);
}

// Ends diff-tree, and keeps `why` for the next call, after the commit
// given now; where diff-tree itself failed, that says it.
void Defer(CommitStream &s, const std::string &why) {
    const std::string ended = Drain(s);
    s.failed = true;
    s.failure = ended.empty() ? why : ended;
    s.failureSaid = EndCommitStream(s);
}

// Whether the fields read of the last commit end where a commit may end.
bool EndsWhole(const CommitReader &reader) { return reader.next == FieldStep::Record; }

std::string ReadAlone(const std::string &id, const std::vector<std::string> &paths);

} // namespace

void AddId(CommitBatch &batch, std::string_view id) {
    OpenIdFile(batch);
    if (std::fwrite(id.data(), 1, id.size(), batch.file) != id.size() || std::fputc('\n', batch.file) == EOF)
        Refuse("write to a temporary file", errno);
    batch.ids.emplace_back(id);
}

void StartCommitStream(CommitStream &stream, CommitBatch &batch, const std::vector<std::string> &paths) {
    OpenIdFile(batch);
    if (std::fflush(batch.file) != 0)
        Refuse("write to a temporary file", errno);
    const int fd = fcntl(fileno(batch.file), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        Refuse("fcntl", errno);
    std::fclose(batch.file);
    batch.file = nullptr;
    if (lseek(fd, 0, SEEK_SET) != 0) {
        const int error = errno;
        close(fd);
        Refuse("lseek", error);
    }
    std::vector<std::string> arguments{"diff-tree", "--stdin", "--always",    "-r", "-z",
                                       "--raw",     "-M",      kCommitFormat, "--"};
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    stream.paths = paths;
    stream.diffTree = Start(arguments, fd);
    stream.fields = std::make_unique<kit::RecordReader>(stream.diffTree.output);
    stream.fields->longest = SIZE_MAX;
    stream.expected = std::move(batch.ids);
    batch.ids.clear();
}

namespace {

// The fields of one commit, read by a diff-tree of its own.
std::string ReadAlone(const std::string &id, const std::vector<std::string> &paths) {
    CommitBatch batch;
    AddId(batch, id);
    CommitStream alone;
    alone.alone = true;
    StartCommitStream(alone, batch, paths);
    std::string fields, more;
    NextCommit(alone, fields);
    NextCommit(alone, more);
    EndCommitStream(alone);
    return fields;
}

// diff-tree failed, or ended before every commit came back: the commit
// that it was reading may be cut short, and is given again, read on its
// own; the failure comes at the next call.
bool TakeFailure(CommitStream &s, const std::string &why, std::string &fields) {
    if (s.alone || !HoldsCommit(s.reader))
        Fail(s.diffTree, why);
    Defer(s, why);
    fields = ReadAlone(s.expected[s.returned - 1], s.paths);
    return true;
}

// The end of diff-tree's output: the last commit, where it is whole.
bool TakeEnd(CommitStream &s, std::string &fields) {
    const std::string ended = Finish(s.diffTree);
    s.ended = true;
    if (!ended.empty())
        return TakeFailure(s, ended, fields);
    if (s.returned < s.expected.size())
        return TakeFailure(s, "git diff-tree said nothing of commit " + s.expected[s.returned], fields);
    if (!HoldsCommit(s.reader))
        return false;
    if (!EndsWhole(s.reader))
        Fail(s.diffTree, "git diff-tree said what cannot be read");
    s.reader = CommitReader{};
    fields = std::move(s.pending);
    s.pending.clear();
    return true;
}

} // namespace

bool NextCommit(CommitStream &s, std::string &fields) {
    if (s.failed)
        throw Trouble(s.failure, s.failureSaid);
    if (s.ended)
        return false;
    Commit finished;
    for (;;) {
        switch (kit::ReadRecord(*s.fields, '\0', s.field)) {
        case kit::Record::Read: break;
        case kit::Record::TooLong: Fail(s.diffTree, "git diff-tree said what cannot be read");
        case kit::Record::Failed: {
            const int error = errno;
            Fail(s.diffTree, "read from git diff-tree: " + std::string(std::strerror(error)));
        }
        case kit::Record::End: return TakeEnd(s, fields);
        }
        const bool header = s.reader.next == FieldStep::Header;
        switch (TakeField(s.reader, s.field, finished)) {
        case FieldMeans::Taken:
            if (header) {
                const std::string why = Unexpected(s, s.field);
                if (!why.empty())
                    Fail(s.diffTree, why);
            }
            Append(s.pending, s.field);
            break;
        case FieldMeans::NewCommit: {
            // The commit before is whole: it comes back first.
            fields = std::move(s.pending);
            s.pending.clear();
            const std::string why = Unexpected(s, s.field);
            if (!why.empty())
                Defer(s, why);
            Append(s.pending, s.field);
            return true;
        }
        case FieldMeans::Malformed: return TakeFailure(s, "git diff-tree said what cannot be read", fields);
        }
    }
}

std::string EndCommitStream(CommitStream &stream) {
    if (stream.diffTree.errors < 0)
        return {};
    std::string said = TakeSaid(stream.diffTree);
    close(stream.diffTree.errors);
    stream.diffTree.errors = -1;
    return said;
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
