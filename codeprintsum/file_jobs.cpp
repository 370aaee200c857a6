// SPDX-License-Identifier: MIT
#include "file_jobs.h"

#include "lane_worker.h"

#include "common/descriptors.h"

#include <algorithm>
#include <cstdint>

namespace codeprintsum {
namespace {

// Enough slots that the workers never wait for the thread that adds jobs:
// a large file, read piece by piece in a lane, holds up the printing of
// every job after it, and the workers go on with those meanwhile only as
// far as the ring reaches. Few enough that memory stays small whatever the
// input and the number of threads: each slot is a hundred bytes or so, and
// the names and notes in them, up to 64 KiB each, may hold no more than a
// mebibyte together.
constexpr std::size_t kSlotsPerThread = 1024;
constexpr std::size_t kMostSlots = 16 * kSlotsPerThread;
constexpr std::size_t kBytesInFlight = 1024 * 1024;

// Descriptors kept back from the workers: a list to check, and those that
// a library may open on its own (a sanitizer's report, say).
constexpr int kDescriptorsKeptBack = 4;

} // namespace

void StartFileJobs(FileJobs &run, int jobs, std::function<void(Job &job)> print, std::function<void()> flush) {
    const int free = kit::DescriptorsFree() - kDescriptorsKeptBack;
    const int threads = std::max(1, std::min(jobs, free));
    run.laneDescriptors.spare = std::max(0, free - threads);
    SchedulerSetup setup;
    setup.budgets.threads = threads;
    setup.budgets.slots = std::min(kSlotsPerThread * static_cast<std::size_t>(jobs), kMostSlots);
    setup.budgets.bytes = kBytesInFlight;
    setup.newWorker = [&run] { return NewLaneWorker(run.laneDescriptors); };
    setup.print = std::move(print);
    setup.flush = std::move(flush);
    StartScheduler(run.scheduler, std::move(setup));
}

} // namespace codeprintsum
