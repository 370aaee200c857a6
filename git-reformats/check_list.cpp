// SPDX-License-Identifier: MIT
// --check: the commits that a list such as .git-blame-ignore-revs names,
// each resolved as git blame resolves an entry (a full name, or a tag
// peeled to a commit), then judged as in a range. An entry that is no
// reformat, that git refuses or that names no commit is printed as
// "<list>:<line>: <name>: <why>", in the list's order.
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

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace reformats {
namespace {

// An entry of the list, resolved or not.
struct Entry {
    std::string where; // "<list>:<line>: <name>: "
    std::string id;    // the commit; empty where the entry names none
    std::string why;   // why it names none
};

// The first bytes of a tag, which name the object that it tags.
constexpr std::size_t kTagHead = 80;

void Discard(void *, const unsigned char *, std::size_t) {}

void KeepTagHead(void *context, const unsigned char *bytes, std::size_t n) {
    std::string &head = *static_cast<std::string *>(context);
    const std::size_t room = head.size() < kTagHead ? kTagHead - head.size() : 0;
    head.append(reinterpret_cast<const char *>(bytes), std::min(n, room));
}

// What git says of a line that it refuses, in our words.
std::string WhyRefused(const git::ListLine &line, std::size_t digits) {
    switch (line.kind) {
    case git::ListLineKind::Abbreviated: return "not a full object name (git refuses abbreviations)";
    case git::ListLineKind::OtherHash:
        return digits == git::kSha1Digits ? "a SHA-256 name in a SHA-1 repository"
                                          : "a SHA-1 name in a SHA-256 repository";
    default: return "not an object name (git takes " + std::to_string(digits) + " hex digits)";
    }
}

// Follows a full name as git blame does (peel_to_commit_oid in its
// builtin/blame.c): a commit is taken, a tag is followed to what it tags,
// anything else git passes over in silence. The commit's id goes in `id`;
// what is returned is why there is none, or nothing.
std::string PeelToCommit(git::ObjectReader &objects, std::string name, std::string &id) {
    std::string through; // "a tag of ", past a tag
    for (;;) {
        const git::ObjectHeader header = git::OpenObject(objects, name);
        if (!header.found)
            return through.empty() ? "not in this repository" : through + "an object not in this repository";
        if (header.type == "tag") {
            std::string head;
            git::ReadObject(objects, header.size, KeepTagHead, &head);
            if (head.compare(0, 7, "object ") != 0)
                throw git::Trouble("could not read the tag " + header.id);
            name = head.substr(7, head.find('\n') - 7);
            through = "a tag of ";
            continue;
        }
        git::ReadObject(objects, header.size, Discard, nullptr);
        if (header.type != "commit")
            return "not a commit but " + through + "a " + header.type;
        id = header.id;
        return {};
    }
}

Entry Resolve(git::ObjectReader &objects, const std::string &where, const git::ListLine &line, std::size_t digits,
              bool quoteHighBytes) {
    Entry entry;
    entry.where = where + git::QuotePath(line.text, quoteHighBytes) + (line.cut ? "...: " : ": ");
    if (line.kind != git::ListLineKind::FullName)
        entry.why = WhyRefused(line, digits);
    else
        entry.why = PeelToCommit(objects, line.text.substr(0, digits), entry.id);
    return entry;
}

// A list read a batch of entries at a time, so that a list of any length
// is judged in bounded memory.
struct ListReading {
    explicit ListReading(int fd) : reader(fd) {}
    kit::RecordReader reader;
    std::string shown; // the list's name in messages
    std::uint64_t lines = 0;
    std::size_t digits = git::kSha1Digits; // of the repository's full names
    bool quoteHighBytes = true;            // core.quotePath, for names in messages
    git::ObjectReader objects;
};

// As many entries as diff-tree is given at once.
constexpr std::size_t kEntriesPerBatch = 1024;

// The next line of the list, read in pieces, so that one of any length
// is taken; false at the end of the list. Throws Trouble where the list
// cannot be read.
bool NextLine(ListReading &list, git::ListLine &line) {
    git::ListLineReader reader;
    git::StartListLine(reader, list.digits);
    for (bool begun = false;; begun = true) {
        std::string_view piece;
        const kit::Piece read = kit::ReadPiece(list.reader, '\n', piece);
        if (read == kit::Piece::Failed)
            throw git::Trouble(list.shown + ": " + std::strerror(errno));
        if (read == kit::Piece::End && !begun)
            return false;
        git::TakeListBytes(reader, piece);
        if (read != kit::Piece::Part) {
            list.lines++;
            line = git::EndListLine(reader);
            return true;
        }
    }
}

// Reads and resolves the next entries, up to a batch of them; false at
// the end of the list. Throws Trouble where the list cannot be read.
bool NextEntries(ListReading &list, std::vector<Entry> &entries) {
    entries.clear();
    git::ListLine line;
    while (entries.size() < kEntriesPerBatch && NextLine(list, line)) {
        if (line.kind == git::ListLineKind::Empty)
            continue;
        const std::string where = list.shown + ":" + std::to_string(list.lines) + ": ";
        entries.push_back(Resolve(list.objects, where, line, list.digits, list.quoteHighBytes));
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
    list.quoteHighBytes = o.quoteHighBytes;
    list.shown = standardInput ? "standard input" : git::QuotePath(o.checkList, o.quoteHighBytes);
    try {
        const std::string format = git::Run({"rev-parse", "--show-object-format"}, git::Failing::Quietly);
        list.digits = format == "sha256\n" ? git::kSha256Digits : git::kSha1Digits;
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
        [&o](const std::string &where, const git::Commit &, const CommitVerdict &verdict) {
            return verdict.verdict == Verdict::Reformat ? std::string()
                                                        : where + WhyNot(verdict, o.quoteHighBytes) + "\n";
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
