// SPDX-License-Identifier: MIT
// What `git diff-tree --stdin -z -r --raw -M` says of each commit, read
// field by field (fields end with NUL), with the format
// "%x01%H %T %P%x00%s%x00": a header field, "\x01<commit> <tree> <parents>", the
// subject, an empty field, then a record for each change,
// ":<old mode> <new mode> <old id> <new id> <status>", followed by its
// path, or, for a rename, its old and new paths. A path may hold any byte
// but NUL: what a field is depends on where it stands alone, never on
// what it holds.
#ifndef GIT_COMMIT_RECORD_H
#define GIT_COMMIT_RECORD_H

#include <string>
#include <string_view>
#include <vector>

namespace git {

// The format that diff-tree is given, for the header that this reads.
constexpr const char *kCommitFormat = "--format=%x01%H %T %P%x00%s%x00";

struct Change {
    std::string oldMode, newMode; // "100644", "120000" (a symlink), "160000" (a submodule), ...
    std::string oldId, newId;     // all zeros where the side has none
    char status = 'M';            // A, D, M, R (renamed), T (type changed), ...
    std::string oldPath, newPath; // the same but for a rename
};

struct Commit {
    std::string id;
    std::string tree;
    std::vector<std::string> parents;
    std::string subject;
    std::vector<Change> changes;
};

// Where a reader of the fields stands.
enum class FieldStep { Header, Subject, Separator, Record, OldPath, NewPath };

struct CommitReader {
    FieldStep next = FieldStep::Header;
    Commit commit; // the commit being read
};

enum class FieldMeans {
    Taken,     // part of the commit being read
    NewCommit, // the header of the next commit: `finished` holds the one before
    Malformed,
};

// Takes the next field. `finished` receives the commit that a new header
// ends, if any was being read.
FieldMeans TakeField(CommitReader &reader, std::string_view field, Commit &finished);

// Whether a commit is being read; at the end of the output, the last.
bool HoldsCommit(const CommitReader &reader);

// The words of a field of git's raw output ("<id> <parents>", ":<mode>
// <mode> <id> <id> <status>"), which blanks part.
std::vector<std::string> SplitAtBlanks(std::string_view text);

} // namespace git

#endif
