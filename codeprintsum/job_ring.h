// SPDX-License-Identifier: MIT
// The files fingerprinted on several threads, their results printed in the
// order of the input, in bounded memory. Jobs wait in a ring of a fixed
// number of slots: the thread that adds them waits while it is full, the
// worker threads take them in order, and whichever thread finishes the
// oldest job prints every finished job from there on, one thread at a
// time. With one job at a time (-j1) no thread starts: the thread that adds
// jobs does each itself once the ring is full, the same code on one thread.
#ifndef CODEPRINTSUM_JOB_RING_H
#define CODEPRINTSUM_JOB_RING_H

#include <string>

namespace codeprintsum {

// One entry of the input, in its order: a file to fingerprint, or only
// something to say at that place in the output.
struct Job {
    std::string name;          // the file; "-" is standard input
    bool fingerprint = true;   // false: nothing to do but print
    std::string note;          // what the printer needs besides: an
                               // expected digest, or what to say
    // Set by the thread that fingerprints it.
    int error = 0;             // 0, or why the file could not be read
    unsigned char digest[16] = {};
};

// Prints one job's result; called for every job, in the order in which
// they were added, by one thread at a time.
using PrintJob = void (*)(Job &job);

// Makes ready to fingerprint on `jobs` threads, printing with `print`.
void StartJobs(int jobs, PrintJob print);

// Adds a job at the end; waits while the ring is full.
void AddJob(Job job);

// Waits until every job added so far is done and printed.
void WaitForJobs();

// Ends the worker threads, once every job is printed.
void StopJobs();

} // namespace codeprintsum

#endif
