// SPDX-License-Identifier: MIT
// --check: the commits that a list such as .git-blame-ignore-revs names,
// each resolved as git resolves a name (an abbreviation, a tag that points
// at a commit), then judged as in a range. An entry that is no reformat is
// printed as "<list>:<line>: <name>: <why>", in the list's order.
#include "judges.h"
#include "modes.h"
#include "report.h"

#include "common/record_reader.h"
#include "git/commit_stream.h"
#include "git/ignore_revs.h"
#include "git/object_reader.h"
#include "git/process.h"
#include "git/quoting.h"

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

// A list read a batch of entries at a time, so that a list of any length
// is judged in bounded memory.
struct ListReading {
    explicit ListReading(int fd) : reader(fd) {}
    kit::RecordReader reader;
    std::string shown;  // the list's name in messages
    std::uint64_t lines = 0;
    git::ObjectReader objects;
};

// As many entries as diff-tree is given at once.
constexpr std::size_t kEntriesPerBatch = 1024;

// Reads and resolves the next entries, up to a batch of them; false at
// the end of the list. Throws Trouble where the list cannot be read.
bool NextEntries(ListReading &list, std::vector<Entry> &entries) {
    entries.clear();
    std::string line;
    while (entries.size() < kEntriesPerBatch) {
        const kit::Record record = kit::ReadRecord(list.reader, '\n', line);
        if (record == kit::Record::End)
            break;
        if (record == kit::Record::Failed)
            throw git::Trouble(list.shown + ": " + std::strerror(errno));
        const std::string where = list.shown + ":" + std::to_string(++list.lines) + ": ";
        if (record == kit::Record::TooLong) {
            entries.push_back({where, {}, "a line too long to name a commit"});
            continue;
        }
        const git::ListLine parsed = git::ReadListLine(line);
        if (parsed.kind != git::ListLineKind::Empty)
            entries.push_back(Resolve(list.objects, where, parsed));
    }
    return !entries.empty();
}

// Judges a batch of entries, in their order.
void JudgeEntries(std::vector<Entry> &entries, Judges &judges) {
    git::CommitBatch batch;
    for (const Entry &entry : entries)
        if (!entry.id.empty())
            git::AddId(batch, entry.id);
    git::CommitStream stream;
    if (!batch.ids.empty())
        git::StartCommitStream(stream, batch, {});
    std::string fields;
    for (Entry &entry : entries) {
        if (entry.id.empty())
            AddSaying(judges, entry.where + entry.why + "\n");
        else if (git::NextCommit(stream, fields))
            AddCommit(judges, std::move(entry.where), std::move(fields));
    }
    if (!stream.expected.empty()) {
        // Every commit given has come back: this ends the stream, or says
        // what diff-tree said that it was not given.
        if (git::NextCommit(stream, fields))
            git::Fail(stream.diffTree, "git diff-tree spoke of a commit that it was not given");
        AddSaid(judges, git::EndCommitStream(stream));
    }
}

} // namespace

int CheckList(const Options &o, kit::LineOutput &output) {
    const bool standardInput = o.checkList == "-";
    const int fd = standardInput ? STDIN_FILENO : open(o.checkList.c_str(), O_RDONLY | O_CLOEXEC);
    ListReading list(fd);
    list.shown = standardInput ? "standard input" : git::QuotePath(o.checkList);
    try {
        git::Run({"rev-parse", "--git-dir"}, git::Failing::Quietly);
        if (fd < 0)
            throw git::Trouble(list.shown + ": " + std::strerror(errno));
        git::StartObjectReader(list.objects);
    } catch (const git::Trouble &trouble) {
        git::Tell(trouble);
        return kTrouble;
    }
    Judges judges;
    StartJudges(
        judges, o.judging, o.jobs,
        [](const std::string &where, const git::Commit &, const CommitVerdict &verdict) {
            return verdict.verdict == Verdict::Reformat ? std::string() : where + WhyNot(verdict) + "\n";
        },
        output);
    try {
        std::vector<Entry> entries;
        while (NextEntries(list, entries))
            JudgeEntries(entries, judges);
        git::StopObjectReader(list.objects);
    } catch (const git::Trouble &trouble) {
        AddTrouble(judges, trouble);
    }
    StopJudges(judges);
    if (!standardInput)
        close(fd);
    return judges.notReformats > 0 ? 1 : 0;
}

} // namespace reformats
