// SPDX-License-Identifier: MIT
#include "history.h"

#include "git/commit_record.h"

#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace codeblame {
namespace {

// Each commit: "\x01<id> <parents>", its committer time, then for the
// path a raw record (":<mode> <mode> <id> <id> <status>", or, for a merge,
// "::<modes> <ids> <statuses>" with one more of each for the merge
// itself) and the path. Fields end with NUL; some are empty.
constexpr const char *kFormat = "--format=%x01%H %P%x00%ct%x00";

[[noreturn]] void Malformed(HistoryStream &s) { git::Fail(s.log, "git log said what cannot be read"); }

// The next field that says something; false at the end of the output.
bool NextField(HistoryStream &s) {
    for (;;) {
        switch (kit::ReadRecord(*s.fields, '\0', s.field)) {
        case kit::Record::Read: break;
        case kit::Record::End: return false;
        case kit::Record::TooLong: Malformed(s);
        case kit::Record::Failed: {
            const int error = errno;
            git::Fail(s.log, "read from git log: " + std::string(std::strerror(error)));
        }
        }
        if (!s.field.empty() && s.field.front() == '\n')
            s.field.erase(0, 1);
        if (!s.field.empty())
            return true;
    }
}

// A raw record's blobs: the parents' (the zeros where one lacks the path)
// and the commit's own.
void TakeRecord(HistoryStream &s, HistoryCommit &c) {
    std::size_t colons = 0;
    while (colons < s.field.size() && s.field[colons] == ':')
        colons++;
    const std::vector<std::string> words = git::SplitAtBlanks(std::string_view(s.field).substr(colons));
    // Modes, then ids, for each parent and the commit, then the statuses.
    const std::size_t sides = colons + 1;
    if (words.size() != 2 * sides + 1)
        Malformed(s);
    c.parentBlobs.clear();
    for (std::size_t i = 0; i < colons; i++) {
        const std::string &id = words[sides + i];
        c.parentBlobs.push_back(id.find_first_not_of('0') == std::string::npos ? std::string() : id);
    }
    c.blob = words[2 * sides - 1];
    if (!NextField(s))
        Malformed(s);  // the path
}

// Reads the next commit into `next`.
bool ReadCommit(HistoryStream &s) {
    if (!s.started) {
        if (!NextField(s))
            return false;
        s.started = true;
    }
    if (s.field.empty())
        return false;
    if (s.field.front() != '\x01')
        Malformed(s);
    HistoryCommit c;
    std::vector<std::string> words = git::SplitAtBlanks(std::string_view(s.field).substr(1));
    if (words.empty())
        Malformed(s);
    c.id = std::move(words.front());
    c.parents.assign(words.begin() + 1, words.end());
    if (!NextField(s))
        Malformed(s);
    c.time = std::strtoll(s.field.c_str(), nullptr, 10);
    s.field.clear();
    while (NextField(s) && s.field.front() != '\x01')
        if (s.field.front() == ':')
            TakeRecord(s, c);
    if (c.blob.empty())
        Malformed(s);
    if (s.firstParent && c.parents.size() > 1) {
        c.parents.resize(1);
        c.parentBlobs.resize(1);
    }
    s.next = std::move(c);
    s.held = true;
    return true;
}

} // namespace

void StartHistory(HistoryStream &s, const std::vector<std::string> &from, const std::string &path,
                  const std::vector<std::string> &walking) {
    s.path = path;
    s.firstParent = std::find(walking.begin(), walking.end(), "--first-parent") != walking.end();
    // A merge's raw record compares the path with every parent (-c), or,
    // following first parents alone, with the first: a merge that took
    // the second parent's file differs from the first only.
    std::vector<std::string> arguments{"log",
                                       "--date-order",
                                       "--parents",
                                       s.firstParent ? "--diff-merges=first-parent" : "-c",
                                       "--raw",
                                       "-z",
                                       "--no-abbrev",
                                       "--no-renames",
                                       "--no-ext-diff",
                                       "--no-textconv",
                                       kFormat};
    arguments.insert(arguments.end(), walking.begin(), walking.end());
    arguments.insert(arguments.end(), from.begin(), from.end());
    arguments.emplace_back("--");
    arguments.push_back(path);
    s.log = git::Start(arguments, git::kNoInput);
    s.fields = std::make_unique<kit::RecordReader>(s.log.output);
    s.fields->longest = SIZE_MAX;
}

bool PeekHistory(HistoryStream &s) {
    if (s.held)
        return true;
    if (s.ended)
        return false;
    if (ReadCommit(s))
        return true;
    s.ended = true;
    const std::string ended = git::Finish(s.log);
    if (!ended.empty())
        git::Fail(s.log, ended);
    return false;
}

HistoryCommit TakeHistory(HistoryStream &s) {
    s.held = false;
    return std::move(s.next);
}

void StopHistory(HistoryStream &s) {
    // Read no more of it: a git log that still walks, which may find
    // nothing more for a long way, is killed.
    git::Stop(s.log);
    s.ended = true;
    s.held = false;
    if (s.log.errors >= 0) {
        git::TakeSaid(s.log);
        close(s.log.errors);
        s.log.errors = -1;
    }
}

bool FindRename(const std::string &parent, const std::string &commit, const std::string &path, std::string &oldPath,
                std::string &oldBlob) {
    const std::string said =
        commit.empty() ? git::Run({"diff-index", "--cached", "-r", "-z", "--raw", "-M", "--no-abbrev", parent})
                       : git::Run({"diff-tree", "-r", "-z", "--raw", "-M", "--no-abbrev", "--no-ext-diff", parent, commit});
    // ":<mode> <mode> <id> <id> R<score>", its old path, its new path.
    std::vector<std::string_view> fields;
    for (std::size_t from = 0; from < said.size();) {
        const std::size_t end = std::min(said.find('\0', from), said.size());
        fields.emplace_back(std::string_view(said).substr(from, end - from));
        from = end + 1;
    }
    for (std::size_t i = 0; i < fields.size(); i++) {
        if (fields[i].empty() || fields[i].front() != ':')
            continue;
        const std::vector<std::string> words = git::SplitAtBlanks(fields[i].substr(1));
        const bool renamed = words.size() == 5 && !words[4].empty() && words[4][0] == 'R';
        if (renamed && i + 2 < fields.size() && fields[i + 2] == path) {
            oldPath = std::string(fields[i + 1]);
            oldBlob = words[2];
            return true;
        }
    }
    return false;
}

} // namespace codeblame
