// SPDX-License-Identifier: MIT
// What one thread does with the files that it takes. A small regular file,
// the most common, is read and normalized whole into one of the MD5 lanes
// (md5_lanes.h), whose lanes digest several files at once; anything else (a
// larger file, standard input, a pipe) is fingerprinted at once, by the
// one-stream fingerprint that codeprint uses, its digest on a second thread
// where that pays.
#ifndef CODEPRINTSUM_FILE_FINGERPRINTER_H
#define CODEPRINTSUM_FILE_FINGERPRINTER_H

#include "fingerprint.h"
#include "job_ring.h"
#include "md5_lanes.h"

namespace codeprintsum {

// One thread's: a few mebibytes, of which pages are touched only as its
// files need them; made once for each thread that fingerprints.
struct FileFingerprinter {
    codeprint::Fingerprinter oneStream;
    codeprint::Md5Lanes lanes;
    Job *inLane[codeprint::kMostMd5Lanes] = {};
    std::uint64_t ticket[codeprint::kMostMd5Lanes] = {};
    int wholeFile = -1;  // the descriptor that FingerprintWhole is to read
    unsigned char text[codeprint::kMostMd5Lanes][codeprint::NormalizedCapacity(codeprint::kReadSize)];
};

// Makes ready a new one, its lanes on the chosen path.
void StartFileFingerprinter(FileFingerprinter &fingerprinter);

// Whether a lane is free for the next file.
bool HasFreeLane(const FileFingerprinter &fingerprinter);

enum class Started {
    InLane,  // the file waits in a lane, for FinishInLanes
    Done,    // the job is done: its error is noted
    Whole,   // the file is to be fingerprinted whole, by FingerprintWhole
};

// Starts on a job, whose `ticket` FinishInLanes gives back once it is done.
Started StartFingerprint(FileFingerprinter &fingerprinter, Job &job, std::uint64_t ticket);

// Fingerprints the file of a job that started Whole, at once; `pays` says
// when its digest moves to a second thread. The files in the lanes wait
// meanwhile: a caller that would not keep them waiting finishes them first.
void FingerprintWhole(FileFingerprinter &fingerprinter, Job &job, codeprint::SecondThreadPays pays);

// Whether a file waits in a lane.
bool AnyInLanes(const FileFingerprinter &fingerprinter);

// Runs the lanes until at least one file in them is fingerprinted; puts
// the tickets of the jobs done in `done` and returns how many; 0 when no
// lane was busy.
int FinishInLanes(FileFingerprinter &fingerprinter, std::uint64_t done[codeprint::kMostMd5Lanes]);

} // namespace codeprintsum

#endif
