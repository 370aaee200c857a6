// SPDX-License-Identifier: MIT
// The history of one path, as git blame walks it: the commits that changed
// it, newest first and every child before its parents, each with its
// parents as history simplification rewrites them (past the commits that
// left the path alone, to the first parent with the same file at a merge
// that took one side's), and the path's blob in the commit and in each
// parent. One `git log` streams it whatever its length; where the path
// came into being by a rename, the old path's history is another stream.
#ifndef CODE_BLAME_HISTORY_H
#define CODE_BLAME_HISTORY_H

#include "common/record_reader.h"
#include "git/process.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace codeblame {

struct HistoryCommit {
    std::string id;
    std::vector<std::string> parents;      // rewritten: those that changed the path before it
    std::int64_t time = 0;                 // the committer's, by which blame takes commits in turn
    std::string blob;                      // the path's blob in it
    std::vector<std::string> parentBlobs;  // in each parent; empty where the parent lacks the path
};

struct HistoryStream {
    std::string path;
    git::Process log;
    std::unique_ptr<kit::RecordReader> fields;
    std::string field;
    bool started = false, ended = false;
    bool held = false;   // `next` holds the next commit, read ahead
    bool firstParent = false;  // merges pass to their first parent alone (git log names them all)
    HistoryCommit next;
};

// Starts the history of `path` from the commits `from` (revisions as git
// log takes them), with git log's `walking` options (--first-parent).
void StartHistory(HistoryStream &stream, const std::vector<std::string> &from, const std::string &path,
                  const std::vector<std::string> &walking);

// The stream's next commit, kept to be taken: false where none is left.
bool PeekHistory(HistoryStream &stream);

// Takes the commit that PeekHistory holds.
HistoryCommit TakeHistory(HistoryStream &stream);

// Ends the stream, its git log stopped where it still runs.
void StopHistory(HistoryStream &stream);

// Where the file `path` of `commit` (empty: the index) came from by a
// rename from `parent`, as git finds renames: its old path and blob;
// false where it was not renamed (it was added).
bool FindRename(const std::string &parent, const std::string &commit, const std::string &path, std::string &oldPath,
                std::string &oldBlob);

} // namespace codeblame

#endif
