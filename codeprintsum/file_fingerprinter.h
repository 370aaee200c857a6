// SPDX-License-Identifier: MIT
// What one thread does with the files that it takes. A file goes into one
// of the MD5 lanes (md5_lanes.h), whose lanes digest several files at
// once: a regular file that one read takes whole is normalized whole into
// its lane, and a larger one piece by piece, each read as its lane wants
// it. A file that could not share the lanes with others (a large file when
// no other file waits, or when no descriptor is to spare for it to wait
// with) and a stream (standard input, a pipe, anything but a regular file)
// are fingerprinted whole, by the one-stream fingerprint that codeprint
// uses, its digest on a second thread where that pays.
#ifndef CODEPRINTSUM_FILE_FINGERPRINTER_H
#define CODEPRINTSUM_FILE_FINGERPRINTER_H

#include "descriptors.h"
#include "fingerprint.h"
#include "job_ring.h"
#include "md5_lanes.h"

#include <memory>

namespace codeprintsum {

// A file in a lane.
struct LaneFile {
    Job *job = nullptr;
    std::uint64_t ticket = 0;
    int fd = -1;                            // still to read, or -1
    codeprint::State state = codeprint::InCode;  // of its normalization
};

// One thread's: a few mebibytes, of which pages are touched only as its
// files need them; made once for each thread that fingerprints, by
// NewFileFingerprinter, which leaves the buffers untouched.
struct FileFingerprinter {
    codeprint::Fingerprinter oneStream;
    codeprint::Md5Lanes lanes;
    LaneFile inLane[codeprint::kMostMd5Lanes];
    unsigned char text[codeprint::kMostMd5Lanes][codeprint::NormalizedCapacity(codeprint::kReadSize)];
    int wholeFile = -1;  // the descriptor that FingerprintWhole is to read
    LaneDescriptors *descriptors = nullptr;  // what the files in lanes may hold
};

// A new one, its lanes on the chosen path, its files in lanes holding
// descriptors from `descriptors`.
std::unique_ptr<FileFingerprinter> NewFileFingerprinter(LaneDescriptors &descriptors);

// What a job's file is, looked up before it is opened.
struct FileKind {
    // Read as a stream, from where it stands and once: standard input, and
    // whatever is not a regular file (a pipe, a FIFO, a terminal). Two
    // names may stand for one stream ("-" and /dev/stdin, a FIFO named
    // twice), so streams are read one at a time, in the order of the
    // input. A name that cannot be looked up is no stream: opening it
    // tells why.
    bool stream = false;
    // The size of a regular file on a file system that keeps sizes exact,
    // so that no read is needed to find its end; -1 elsewhere (/proc, FUSE
    // and network file systems, where a size may be 0, a page, or old).
    long long exactSize = -1;
};

FileKind LookUp(const Job &job);

// Whether a lane is free for the next file.
bool HasFreeLane(const FileFingerprinter &fingerprinter);

// Whether a file is in a lane.
bool AnyInLanes(const FileFingerprinter &fingerprinter);

enum class Started {
    InLane,  // the file is in a lane, for FinishInLanes
    Done,    // the job is done: its error is noted
    Whole,   // the file is to be fingerprinted whole, by FingerprintWhole
};

// Starts on a job, whose `ticket` FinishInLanes gives back once it is
// done. `othersWait` says whether other files wait to be taken, which a
// large file's lane would share the lanes with; a stream is read Whole.
Started StartFingerprint(FileFingerprinter &fingerprinter, Job &job, std::uint64_t ticket, bool othersWait,
                         const FileKind &kind);

// Fingerprints the file of a job that started Whole, at once; `pays` says
// when its digest moves to a second thread. The files in the lanes wait
// meanwhile: a caller that would not keep them waiting finishes them first.
void FingerprintWhole(FileFingerprinter &fingerprinter, Job &job, codeprint::SecondThreadPays pays);

// Runs the lanes, reading the next piece of each file that wants one,
// until at least one file in them is done (fingerprinted, or its error
// noted); puts the tickets of the jobs done in `done` and returns how many;
// 0 when no lane was in use.
int FinishInLanes(FileFingerprinter &fingerprinter, std::uint64_t done[codeprint::kMostMd5Lanes]);

} // namespace codeprintsum

#endif
