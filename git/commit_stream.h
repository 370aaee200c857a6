// SPDX-License-Identifier: MIT
// diff-tree's output (commit_record.h) cut into commits as it comes: each
// commit's fields, as they were read, to be judged on another thread.
//
// diff-tree is given the commits in a file, which it reads as it goes:
// written to a pipe from the thread that reads what it says, a long list
// would fill the pipe while diff-tree waits for that thread to read.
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

// A file of commit ids, a line each, for diff-tree to read; made when the
// first is added.
struct IdFile {
    std::FILE *file = nullptr;
    std::size_t ids = 0;
};

void AddId(IdFile &ids, std::string_view id);

// Starts `git diff-tree --stdin` on the ids, with the format that
// commit_record.h reads, limited to `paths` where there are any; `ids`
// is then empty again.
GitProcess StartDiffTree(IdFile &ids, const std::vector<std::string> &paths);

struct CommitStream {
    GitProcess *git = nullptr;
    std::unique_ptr<kit::RecordReader> fields;
    CommitReader reader;
    std::string pending;  // the fields of the commit being read
    std::string field;
};

void StartCommitStream(CommitStream &stream, GitProcess &diffTree);

// The next commit's fields, each ended by NUL; false at the end.
bool NextCommit(CommitStream &stream, std::string &fields);

// The commit whose fields NextCommit gave.
Commit ParseCommit(const std::string &fields);

} // namespace git

#endif
