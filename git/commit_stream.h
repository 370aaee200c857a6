// SPDX-License-Identifier: MIT
// diff-tree's output (commit_record.h) cut into commits as it comes: each
// commit's fields, as they were read, to be judged on another thread.
//
// diff-tree is given the commits in a file, which it reads as it goes:
// written to a pipe from the thread that reads what it says, a long list
// would fill the pipe while diff-tree waits for that thread to read.
//
// Every commit given must come back, in its order, and whole: diff-tree
// passes over, without a word and with status 0, a commit that it cannot
// read (its object missing behind a commit-graph), or one that a hook of
// the repository read from its standard input; and the last commit of a
// diff-tree that died may be cut short, so it is read again on its own.
// Either ends the stream with Trouble (process.h), after the commits that
// came back whole.
#ifndef GIT_COMMIT_STREAM_H
#define GIT_COMMIT_STREAM_H

#include "git/commit_record.h"
#include "git/process.h"
#include "common/record_reader.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace git {

// The commits for one diff-tree: their ids, and the file that it reads
// them from, made when the first is added.
struct CommitBatch {
    std::FILE *file = nullptr;
    std::vector<std::string> ids;
};

void AddId(CommitBatch &batch, std::string_view id);

struct CommitStream {
    Process diffTree;
    std::vector<std::string> paths;
    std::unique_ptr<kit::RecordReader> fields;
    std::vector<std::string> expected; // the ids given, in order
    std::size_t returned = 0;          // how many of them came back
    CommitReader reader;
    std::string pending; // the fields of the commit being read
    std::string field;
    bool ended = false;
    // A diff-tree that failed after a commit: that commit, read again on
    // its own, comes back first, then the failure.
    bool failed = false;
    std::string failure, failureSaid;
    bool alone = false; // a commit read again on its own: no further retry
};

// Starts `git diff-tree --stdin` on the batch's commits, with the format
// that commit_record.h reads, limited to `paths` where there are any; the
// batch is then empty again.
void StartCommitStream(CommitStream &stream, CommitBatch &batch, const std::vector<std::string> &paths);

// The next commit's fields, each ended by NUL; false once every commit
// given has come back and diff-tree has ended well. Throws Trouble.
bool NextCommit(CommitStream &stream, std::string &fields);

// Lets go of a stream that NextCommit has ended; what diff-tree said on its
// standard error (warnings, where it ended well).
std::string EndCommitStream(CommitStream &stream);

// The commit whose fields NextCommit gave.
Commit ParseCommit(const std::string &fields);

} // namespace git

#endif
