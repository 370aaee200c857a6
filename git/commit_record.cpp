// SPDX-License-Identifier: MIT
#include "git/commit_record.h"

#include <utility>

namespace git {
namespace {

// Reads the NUL-ended fields of diff-tree's output into Commit values, one field at a time.
// TakeField is a state machine: the step held in CommitReader decides how a field is read, and the
// field's own content matters only where either a new header or another change record may come. A
// header opens a commit, and the fields after it fill in that same commit until the next header
// moves it out to the caller. No header follows the last commit, so it stays in the reader, where
// HoldsCommit tells of it.
bool ReadHeader(std::string_view field, Commit &commit) {
    if (field.empty() || field.front() != '\x01')
        return false;
    std::vector<std::string> words = SplitAtBlanks(field.substr(1));
    if (words.size() < 2)
        return false;
    commit = Commit{};
    commit.id = std::move(words[0]);
    commit.tree = std::move(words[1]);
    commit.parents.assign(words.begin() + 2, words.end());
    return true;
}

// ":<old mode> <new mode> <old id> <new id> <status>"; the status of a
// rename or a copy carries its score (R100).
bool ReadRecord(std::string_view field, Change &change) {
    if (field.empty() || field.front() != ':')
        return false;
    const std::vector<std::string> words = SplitAtBlanks(field.substr(1));
    if (words.size() != 5 || words[4].empty())
        return false;
    // Only the first character of the status is kept: R100 becomes 'R' and its score is dropped.
    // The paths stay empty until their own fields come.
    change = Change{words[0], words[1], words[2], words[3], words[4][0], {}, {}};
    return true;
}

// Renames and copies name two paths.
bool NamesTwoPaths(char status) { return status == 'R' || status == 'C'; }

} // namespace

std::vector<std::string> SplitAtBlanks(std::string_view text) {
    std::vector<std::string> words;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        // A blank at 0 is a leading or repeated one and adds no word. With no blank left, the
        // whole rest is the last word. The header of a commit without parents ends in a blank,
        // which adds no empty parent.
        if (blank != 0)
            words.emplace_back(text.substr(0, blank));
        if (blank == std::string_view::npos)
            break;
        text.remove_prefix(blank + 1);
    }
    return words;
}

// TakeField never goes back to the Header step, so any other step means that a first header was
// accepted.
bool HoldsCommit(const CommitReader &reader) { return reader.next != FieldStep::Header || !reader.commit.id.empty(); }

FieldMeans TakeField(CommitReader &r, std::string_view field, Commit &finished) {
    switch (r.next) {
    case FieldStep::Record:
        // A record's field starts with a line end after the format's text,
        // the first of a commit's at least.
        if (!field.empty() && field.front() == '\n')
            field.remove_prefix(1);
        if (!field.empty() && field.front() == '\x01') {
            finished = std::move(r.commit);
            r.commit = Commit{};
            if (!ReadHeader(field, r.commit))
                return FieldMeans::Malformed;
            r.next = FieldStep::Subject;
            return FieldMeans::NewCommit;
        }
        // The change is added before its record is read, so a malformed record leaves a default
        // Change at the back.
        r.commit.changes.emplace_back();
        if (!ReadRecord(field, r.commit.changes.back()))
            return FieldMeans::Malformed;
        // After R100 two path fields follow, old then new; after M the one path goes straight to
        // the NewPath step.
        r.next = NamesTwoPaths(r.commit.changes.back().status) ? FieldStep::OldPath : FieldStep::NewPath;
        return FieldMeans::Taken;
    case FieldStep::Header:
        if (!ReadHeader(field, r.commit))
            return FieldMeans::Malformed;
        r.next = FieldStep::Subject;
        return FieldMeans::Taken;
    case FieldStep::Subject:
        r.commit.subject = field;
        r.next = FieldStep::Separator;
        return FieldMeans::Taken;
    case FieldStep::Separator:
        r.next = FieldStep::Record;
        return field.empty() ? FieldMeans::Taken : FieldMeans::Malformed;
    case FieldStep::OldPath:
        r.commit.changes.back().oldPath = field;
        r.next = FieldStep::NewPath;
        return FieldMeans::Taken;
    case FieldStep::NewPath: {
        Change &change = r.commit.changes.back();
        change.newPath = field;
        // A change with one path gets it on both sides, so oldPath is filled whatever the status.
        if (!NamesTwoPaths(change.status))
            change.oldPath = change.newPath;
        r.next = FieldStep::Record;
        return FieldMeans::Taken;
    }
    }
    return FieldMeans::Malformed;
}

} // namespace git
