// SPDX-License-Identifier: MIT
// The scheduler set up to fingerprint files: a lane worker for each thread
// (lane_worker.h), and budgets from the jobs asked for and the descriptors
// that the process may open.
#ifndef CODEPRINTSUM_FILE_JOBS_H
#define CODEPRINTSUM_FILE_JOBS_H

#include "descriptors.h"
#include "codeprintsum/scheduler.h"

#include <functional>

namespace codeprintsum {

// What the workers of one run share, besides the scheduler.
struct FileJobs {
    Scheduler scheduler;
    LaneDescriptors laneDescriptors;
};

// Starts `jobs` threads, or fewer where the limit on open descriptors is
// low: each thread holds one while it reads a file, and each file that
// waits in a lane one more.
void StartFileJobs(FileJobs &run, int jobs, std::function<void(Job &job)> print, std::function<void()> flush);

} // namespace codeprintsum

#endif
