// SPDX-License-Identifier: MIT
// --check: the commits that a list such as .git-blame-ignore-revs names,
// each resolved as git resolves a name (an abbreviation, a tag that points
// at a commit), then judged as in a range. An entry that is no reformat is
// printed as "<list>:<line>: <name>: <why>", in the list's order.
#include "git/commit_stream.h"
#include "common/fail.h"
#include "git/process.h"
#include "judges.h"
#include "git/ignore_revs.h"
#include "modes.h"
#include "git/object_reader.h"
#include "git/quoting.h"
#include "common/record_reader.h"
#include "report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace reformats {
namespace {

// An entry of the list, resolved or not.
struct Entry {
    std::string where;  // "<list>:<line>: <name>: "
    std::string id;     // the commit; empty where the entry names none
    std::string why;    // why it names none
};

void Discard(void *, const unsigned char *, std::size_t) {}

// What an entry that git resolves to no commit names.
std::string WhyNoCommit(git::ObjectReader &objects, const std::string &name, const std::string &answer) {
    if (answer == "ambiguous")
        return "ambiguous: the abbreviation names more than one object";
    std::string bytes;
    const git::ObjectHeader header = git::ReadWholeObject(objects, name, bytes);
    if (header.found)
        return "not a commit but a " + header.type;
    return "not in this repository";
}

Entry Resolve(git::ObjectReader &objects, const std::string &where, const git::ListLine &line) {
    Entry entry;
    const std::string name(line.name);
    entry.where = where + git::QuotePath(name) + ": ";
    if (line.kind == git::ListLineKind::Invalid) {
        entry.why = "not a commit's hash";
        return entry;
    }
    const git::ObjectHeader header = git::OpenObject(objects, name + "^{commit}");
    if (!header.found) {
        entry.why = WhyNoCommit(objects, name, header.type);
        return entry;
    }
    git::ReadObject(objects, header.size, Discard, nullptr);
    entry.id = header.id;
    return entry;
}

// Reads and resolves the list's entries; false, said, when it cannot be
// read.
bool ReadEntries(const std::string &list, std::vector<Entry> &entries) {
    const bool standardInput = list == "-";
    const std::string shown = standardInput ? "standard input" : git::QuotePath(list);
    const int fd = standardInput ? STDIN_FILENO : open(list.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        kit::Tell(shown + ": " + std::strerror(errno));
        return false;
    }
    git::ObjectReader objects;
    git::StartObjectReader(objects);
    kit::RecordReader reader(fd);
    std::string line;
    bool read = true;
    for (std::uint64_t number = 1;; number++) {
        const kit::Record record = kit::ReadRecord(reader, '\n', line);
        if (record == kit::Record::End)
            break;
        if (record == kit::Record::Failed) {
            kit::Tell(shown + ": " + std::strerror(errno));
            read = false;
            break;
        }
        const std::string where = shown + ":" + std::to_string(number) + ": ";
        if (record == kit::Record::TooLong) {
            entries.push_back({where, {}, "a line too long to name a commit"});
            continue;
        }
        const git::ListLine parsed = git::ReadListLine(line);
        if (parsed.kind != git::ListLineKind::Empty)
            entries.push_back(Resolve(objects, where, parsed));
    }
    git::StopObjectReader(objects);
    if (!standardInput)
        close(fd);
    return read;
}

} // namespace

int CheckList(const Options &o, kit::LineOutput &output) {
    std::string gitDir;
    if (!git::RunGit({"rev-parse", "--git-dir"}, gitDir, true))
        return kTrouble;
    std::vector<Entry> entries;
    if (!ReadEntries(o.checkList, entries))
        return kTrouble;

    git::IdFile ids;
    for (const Entry &entry : entries)
        if (!entry.id.empty())
            git::AddId(ids, entry.id);
    git::GitProcess diffTree = git::StartDiffTree(ids, {});

    Judges judges;
    StartJudges(
        judges, o.judging, o.jobs,
        [](const std::string &where, const git::Commit &, const CommitVerdict &verdict) {
            return verdict.verdict == Verdict::Reformat ? std::string() : where + WhyNot(verdict) + "\n";
        },
        output);
    git::CommitStream stream;
    git::StartCommitStream(stream, diffTree);
    bool complete = true;
    std::string fields;
    for (Entry &entry : entries) {
        if (entry.id.empty()) {
            AddSaying(judges, entry.where + entry.why + "\n");
        } else if (git::NextCommit(stream, fields)) {
            AddCommit(judges, std::move(entry.where), std::move(fields));
        } else {
            complete = false;
            break;
        }
    }
    StopJudges(judges);
    if (!git::FinishGit(diffTree) || !complete)
        return kTrouble;
    return judges.notReformats > 0 ? 1 : 0;
}

} // namespace reformats
