// SPDX-License-Identifier: MIT
// Jobs number from 0 as they are added; job k lies in slot k % kSlots.
// Under the mutex: jobs [printed, taken) are being done or done, jobs
// [taken, added) wait to be taken, and `added - printed` never exceeds the
// ring. The slots of jobs being printed belong to the printer alone until
// it moves `printed` past them; a worker owns the job it took.
#include "job_ring.h"

#include "checked_threads.h"
#include "file_fingerprinter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

namespace codeprintsum {
namespace {

// Below this much input a second thread for the digest would cost more
// than it saves.
constexpr std::uint64_t kThreadThreshold = 128 * 1024;

enum class SlotState { Waiting, Taken, Done };

struct Slot {
    Job job;
    SlotState state = SlotState::Waiting;
};

// Enough slots that the workers never wait for the thread that adds jobs:
// a large file, read piece by piece in a lane, holds up the printing of
// every job after it, and the workers go on with those meanwhile only as
// far as the ring reaches. Few enough that memory stays small whatever the
// input and the number of threads: a slot holds a name.
constexpr std::uint64_t kSlotsPerThread = 1024;
constexpr std::uint64_t kMostSlots = 16 * kSlotsPerThread;

std::vector<Slot> slots;
std::uint64_t printed = 0, taken = 0, added = 0;
bool printing = false;       // a thread prints
bool noMoreJobs = false;     // the workers may end
bool stdinTaken = false;     // a job reads standard input now
bool adderWaits = false;     // the thread that adds jobs waits for room
bool drainWaits = false;     // a thread waits for every job to be printed
PrintJob printJob = nullptr;
int threadBudget = 1;        // the threads that may fingerprint at once

pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t jobWaits = PTHREAD_COND_INITIALIZER;    // workers sleep here
pthread_cond_t roomMade = PTHREAD_COND_INITIALIZER;    // the adder sleeps here
pthread_cond_t allPrinted = PTHREAD_COND_INITIALIZER;  // a drain sleeps here

std::vector<pthread_t> workers;

// The threads that fingerprint now, digest threads included: a file's
// digest moves to a second thread only while fewer than the threads that
// the run may use are busy, so that large files use idle processors and
// never crowd out other files.
std::atomic<int> busy{0};
thread_local bool digestThreadCounted = false;

bool SecondThreadPays(std::uint64_t total, std::size_t n) {
    if (total + n < kThreadThreshold)
        return false;
    int now = busy.load();
    while (now < threadBudget)
        if (busy.compare_exchange_weak(now, now + 1)) {
            digestThreadCounted = true;
            return true;
        }
    return false;
}

Slot &SlotOf(std::uint64_t job) { return slots[job % slots.size()]; }

// Whether the next job may be taken now: one that reads standard input
// waits until no other does, so that each reads it in turn.
bool NextJobMayBeTaken() {
    return taken < added && !(stdinTaken && SlotOf(taken).job.name == "-" && SlotOf(taken).job.fingerprint);
}

// Prints the finished jobs from the oldest on, with the mutex held, which
// it lets go of while it prints; the thread that adds jobs is woken once
// half the ring is free, not for each slot.
void PrintFinishedJobs() {
    if (printing)
        return;
    printing = true;
    while (printed < added && SlotOf(printed).state == SlotState::Done) {
        std::uint64_t end = printed;
        while (end < added && SlotOf(end).state == SlotState::Done)
            end++;
        kit::Unlock(mutex);
        for (std::uint64_t job = printed; job < end; job++) {
            printJob(SlotOf(job).job);
            SlotOf(job).job = Job{};
        }
        kit::Lock(mutex);
        printed = end;
        if (adderWaits && added - printed <= slots.size() / 2)
            kit::Wake(roomMade);
    }
    printing = false;
    if (drainWaits && printed == added)
        kit::Wake(allPrinted);
}

// Marks a job done, with the mutex held, and prints what that finishes.
void FinishJob(std::uint64_t job) {
    Slot &slot = SlotOf(job);
    slot.state = SlotState::Done;
    if (slot.job.fingerprint && slot.job.name == "-" && stdinTaken) {
        stdinTaken = false;
        kit::WakeAll(jobWaits);
    }
    if (job == printed)
        PrintFinishedJobs();
}

// Runs the lanes until a file in them is done, with the mutex let go of,
// and marks done what finished. Returns whether anything did.
bool FinishSomeInLanes(FileFingerprinter &fingerprinter) {
    if (!AnyInLanes(fingerprinter))
        return false;
    kit::Unlock(mutex);
    std::uint64_t done[codeprint::kMostMd5Lanes];
    const int finished = FinishInLanes(fingerprinter, done);
    kit::Lock(mutex);
    for (int i = 0; i < finished; i++)
        FinishJob(done[i]);
    return finished > 0;
}

// Takes the next job and starts on it, with the mutex let go of: a file
// goes into a lane, to share it with the jobs after it where there are
// any; a file read whole waits until the lanes are done, so that no file
// in them waits for it.
void TakeNextJob(FileFingerprinter &fingerprinter) {
    const std::uint64_t job = taken++;
    Slot &slot = SlotOf(job);
    slot.state = SlotState::Taken;
    stdinTaken = stdinTaken || (slot.job.fingerprint && slot.job.name == "-");
    if (!slot.job.fingerprint) {
        FinishJob(job);
        return;
    }
    const bool othersWait = NextJobMayBeTaken();
    kit::Unlock(mutex);
    const Started started = StartFingerprint(fingerprinter, slot.job, job, othersWait);
    kit::Lock(mutex);
    if (started == Started::InLane)
        return;
    if (started == Started::Whole) {
        while (FinishSomeInLanes(fingerprinter)) {
        }
        kit::Unlock(mutex);
        FingerprintWhole(fingerprinter, slot.job, SecondThreadPays);
        if (digestThreadCounted) {
            busy--;
            digestThreadCounted = false;
        }
        kit::Lock(mutex);
    }
    FinishJob(job);
}

// Does some work, with the mutex held, which it lets go of while it works:
// takes the next jobs while a lane is free for them, then runs the lanes
// until a file in them is done. Returns false when there was nothing to do.
bool DoSomeWork(FileFingerprinter &fingerprinter) {
    bool worked = false;
    while (HasFreeLane(fingerprinter) && NextJobMayBeTaken()) {
        TakeNextJob(fingerprinter);
        worked = true;
    }
    return FinishSomeInLanes(fingerprinter) || worked;
}

// A worker counts as busy from the moment it wakes to when it sleeps.
void *Work(void *) {
    const auto fingerprinter = std::make_unique<FileFingerprinter>();
    StartFileFingerprinter(*fingerprinter);
    kit::Lock(mutex);
    busy++;
    for (;;) {
        if (DoSomeWork(*fingerprinter))
            continue;
        if (noMoreJobs && taken == added)
            break;
        busy--;
        kit::Sleep(jobWaits, mutex);
        busy++;
    }
    busy--;
    kit::Unlock(mutex);
    return nullptr;
}

// The thread that adds jobs does them itself where no worker runs.
std::unique_ptr<FileFingerprinter> ownFingerprinter;

} // namespace

void StartJobs(int jobs, PrintJob print) {
    printJob = print;
    threadBudget = jobs;
    slots.resize(std::min(kSlotsPerThread * static_cast<std::uint64_t>(jobs), kMostSlots));
    if (jobs == 1) {
        ownFingerprinter = std::make_unique<FileFingerprinter>();
        StartFileFingerprinter(*ownFingerprinter);
        return;
    }
    for (int i = 0; i < jobs; i++) {
        pthread_t thread;
        if (!kit::StartThread(thread, Work, nullptr))
            break;
        workers.push_back(thread);
    }
    // With no thread to be had, all is done on this one.
    if (workers.empty()) {
        ownFingerprinter = std::make_unique<FileFingerprinter>();
        StartFileFingerprinter(*ownFingerprinter);
    }
}

void AddJob(Job job) {
    kit::Lock(mutex);
    while (added - printed == slots.size()) {
        if (ownFingerprinter) {
            busy++;
            DoSomeWork(*ownFingerprinter);
            busy--;
            continue;
        }
        // Woken once half the ring is free (PrintFinishedJobs).
        adderWaits = true;
        while (added - printed > slots.size() / 2)
            kit::Sleep(roomMade, mutex);
        adderWaits = false;
    }
    Slot &slot = SlotOf(added++);
    slot.job = std::move(job);
    slot.state = SlotState::Waiting;
    if (!ownFingerprinter)
        kit::Wake(jobWaits);
    kit::Unlock(mutex);
}

void WaitForJobs() {
    kit::Lock(mutex);
    if (ownFingerprinter) {
        busy++;
        while (printed < added)
            DoSomeWork(*ownFingerprinter);
        busy--;
    } else {
        drainWaits = true;
        while (printed < added)
            kit::Sleep(allPrinted, mutex);
        drainWaits = false;
    }
    kit::Unlock(mutex);
}

void StopJobs() {
    WaitForJobs();
    kit::Lock(mutex);
    noMoreJobs = true;
    kit::WakeAll(jobWaits);
    kit::Unlock(mutex);
    for (pthread_t thread : workers)
        kit::Join(thread);
    workers.clear();
}

} // namespace codeprintsum
