// SPDX-License-Identifier: MIT
// diff-tree's output (commit_record.h) cut into commits as it comes: each
// commit's fields, as they were read, to be judged on another thread.
#ifndef REFORMATS_COMMIT_STREAM_H
#define REFORMATS_COMMIT_STREAM_H

#include "commit_record.h"
#include "git_process.h"
#include "record_reader.h"

#include <memory>
#include <string>

namespace reformats {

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

} // namespace reformats

#endif
