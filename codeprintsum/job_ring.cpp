// SPDX-License-Identifier: MIT
// Jobs number from 0 as they are added; job k lies in slot k % kSlots.
// Under the mutex: jobs [printed, taken) are being done or done, jobs
// [taken, added) wait to be taken, and `added - printed` never exceeds the
// ring. The slots of jobs being printed belong to the printer alone until
// it moves `printed` past them; a worker owns the job it took.
//
// Streams (standard input, pipes, FIFOs: whatever is not a regular file)
// are read one at a time, in the order of the input, since two names may
// stand for one (file_fingerprinter.h). A job is settled once it is known
// not to read a stream, or once the stream that it reads is done; every
// job before `streamTurn` is settled, and a stream is read only in its
// turn, when every job before it is.
#include "job_ring.h"

#include "checked_threads.h"
#include "descriptors.h"
#include "file_fingerprinter.h"
#include "line_output.h"

#include <algorithm>
#include <atomic>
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
    bool settled = false;
    std::size_t bytes = 0;  // what its name and note hold of the heap
};

// Enough slots that the workers never wait for the thread that adds jobs:
// a large file, read piece by piece in a lane, holds up the printing of
// every job after it, and the workers go on with those meanwhile only as
// far as the ring reaches. Few enough that memory stays small whatever the
// input and the number of threads: each slot is a hundred bytes or so, and
// the names and notes in them, up to 64 KiB each, may hold no more than
// kBytesInFlight together.
constexpr std::uint64_t kSlotsPerThread = 1024;
constexpr std::uint64_t kMostSlots = 16 * kSlotsPerThread;
constexpr std::size_t kBytesInFlight = 1024 * 1024;

// Descriptors kept back from the workers: a list to check, and those that
// a library may open on its own (a sanitizer's report, say).
constexpr int kDescriptorsKeptBack = 4;

std::vector<Slot> slots;
std::uint64_t printed = 0, taken = 0, added = 0;
std::uint64_t streamTurn = 0;  // every job before it is settled
std::size_t bytesInFlight = 0; // of the names and notes of jobs [printed, added)
bool printing = false;         // a thread prints
bool noMoreJobs = false;       // the workers may end
bool adderWaits = false;       // the thread that adds jobs waits for room
bool drainWaits = false;       // a thread waits for every job to be printed
int turnWaits = 0;             // the threads that wait for a stream's turn
PrintJob printJob = nullptr;
int threadBudget = 1;          // the threads that may fingerprint at once
LaneDescriptors laneDescriptors;

pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t jobWaits = PTHREAD_COND_INITIALIZER;    // workers sleep here
pthread_cond_t roomMade = PTHREAD_COND_INITIALIZER;    // the adder sleeps here
pthread_cond_t allPrinted = PTHREAD_COND_INITIALIZER;  // a drain sleeps here
pthread_cond_t turnCame = PTHREAD_COND_INITIALIZER;    // a stream's reader sleeps here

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

// What a job holds of the heap while it waits.
std::size_t BytesOf(const Job &job) { return job.name.capacity() + job.note.capacity(); }

// Frees what a printed job held. Assigning an empty job would not:
// std::string's move assignment keeps its own buffer when the other's is
// empty, and the ring would keep a name's worth in every slot.
void Release(Job &job) {
    const Job gone = std::move(job);
    job = Job{};
}

// Whether a job of `bytes` may be added now: the ring has a free slot and
// the names in flight stay within their budget; a job alone always may.
bool RoomFor(std::size_t bytes) {
    return added == printed || (added - printed < slots.size() && bytesInFlight + bytes <= kBytesInFlight);
}

// Whether half the ring, in slots and in bytes, is free: the adder, once
// it waits, is woken then, not for each job printed.
bool HalfFree() { return added - printed <= slots.size() / 2 && bytesInFlight <= kBytesInFlight / 2; }

// Prints the finished jobs from the oldest on, with the mutex held, which
// it lets go of while it prints. Where the next line must wait, for a
// file still being read or for the next name, the lines printed so far are
// written out first: none waits behind a slow file.
void PrintFinishedJobs() {
    if (printing)
        return;
    printing = true;
    for (;;) {
        std::uint64_t end = printed;
        while (end < added && SlotOf(end).state == SlotState::Done)
            end++;
        if (end == printed && !OutputPending())
            break;
        kit::Unlock(mutex);
        if (end == printed)
            FlushOutput();
        std::size_t freed = 0;
        for (std::uint64_t job = printed; job < end; job++) {
            printJob(SlotOf(job).job);
            Release(SlotOf(job).job);
            freed += SlotOf(job).bytes;
        }
        kit::Lock(mutex);
        printed = end;
        bytesInFlight -= freed;
        if (adderWaits && HalfFree())
            kit::Wake(roomMade);
    }
    printing = false;
    if (drainWaits && printed == added)
        kit::Wake(allPrinted);
}

// Notes that a job is settled, with the mutex held, and moves the turn of
// streams on past every settled job.
void Settle(std::uint64_t job) {
    SlotOf(job).settled = true;
    const std::uint64_t before = streamTurn;
    while (streamTurn < taken && SlotOf(streamTurn).settled)
        streamTurn++;
    if (streamTurn != before && turnWaits > 0)
        kit::WakeAll(turnCame);
}

// Marks a job done, with the mutex held, and prints what that finishes.
void FinishJob(std::uint64_t job) {
    SlotOf(job).state = SlotState::Done;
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

// Fingerprints a job's file whole, with the mutex held, which it lets go
// of meanwhile; the files in this thread's lanes are done first, so that
// none of them waits for it.
void FingerprintWholeFile(FileFingerprinter &fingerprinter, Job &job) {
    while (FinishSomeInLanes(fingerprinter)) {
    }
    kit::Unlock(mutex);
    FingerprintWhole(fingerprinter, job, SecondThreadPays);
    if (digestThreadCounted) {
        busy--;
        digestThreadCounted = false;
    }
    kit::Lock(mutex);
}

// Reads a job's stream in its turn, with the mutex held, which it lets go
// of meanwhile. This thread's lanes are emptied first, so that no job
// before the stream waits for this thread while it waits for its turn.
void FingerprintStream(FileFingerprinter &fingerprinter, std::uint64_t job, const FileKind &kind) {
    Job &work = SlotOf(job).job;
    while (FinishSomeInLanes(fingerprinter)) {
    }
    turnWaits++;
    while (streamTurn < job)
        kit::Sleep(turnCame, mutex);
    turnWaits--;
    kit::Unlock(mutex);
    const Started started = StartFingerprint(fingerprinter, work, job, false, kind);
    kit::Lock(mutex);
    if (started == Started::Whole)
        FingerprintWholeFile(fingerprinter, work);
}

// Takes the next job and starts on it, with the mutex let go of: a file
// goes into a lane, to share it with the jobs after it where there are
// any; a file read whole waits until the lanes are done, so that no file
// in them waits for it.
void TakeNextJob(FileFingerprinter &fingerprinter) {
    const std::uint64_t job = taken++;
    Slot &slot = SlotOf(job);
    slot.state = SlotState::Taken;
    if (!slot.job.fingerprint) {
        Settle(job);
        FinishJob(job);
        return;
    }
    const bool othersWait = taken < added;
    kit::Unlock(mutex);
    const FileKind kind = LookUp(slot.job);
    kit::Lock(mutex);
    if (kind.stream) {
        FingerprintStream(fingerprinter, job, kind);
        Settle(job);
        FinishJob(job);
        return;
    }
    Settle(job);
    kit::Unlock(mutex);
    const Started started = StartFingerprint(fingerprinter, slot.job, job, othersWait, kind);
    kit::Lock(mutex);
    if (started == Started::InLane)
        return;
    if (started == Started::Whole)
        FingerprintWholeFile(fingerprinter, slot.job);
    FinishJob(job);
}

// Does some work, with the mutex held, which it lets go of while it works:
// takes the next jobs while a lane is free for them, then runs the lanes
// until a file in them is done. Returns false when there was nothing to do.
bool DoSomeWork(FileFingerprinter &fingerprinter) {
    bool worked = false;
    while (HasFreeLane(fingerprinter) && taken < added) {
        TakeNextJob(fingerprinter);
        worked = true;
    }
    return FinishSomeInLanes(fingerprinter) || worked;
}

// A worker counts as busy from the moment it wakes to when it sleeps.
void *Work(void *) {
    const std::unique_ptr<FileFingerprinter> fingerprinter = NewFileFingerprinter(laneDescriptors);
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
    // Each thread holds a descriptor while it reads a file, and each file
    // that waits in a lane holds one: with too few descriptors for the
    // jobs, fewer threads run, and larger files are read whole.
    const int free = DescriptorsFree() - kDescriptorsKeptBack;
    const int threads = std::max(1, std::min(jobs, free));
    laneDescriptors.spare = std::max(0, free - threads);
    if (threads > 1)
        for (int i = 0; i < threads; i++) {
            pthread_t thread;
            if (!kit::StartThread(thread, Work, nullptr))
                break;
            workers.push_back(thread);
        }
    // With one job, or no thread to be had, all is done on this one.
    if (workers.empty())
        ownFingerprinter = NewFileFingerprinter(laneDescriptors);
}

void AddJob(Job job) {
    const std::size_t bytes = BytesOf(job);
    kit::Lock(mutex);
    while (!RoomFor(bytes)) {
        if (ownFingerprinter) {
            busy++;
            DoSomeWork(*ownFingerprinter);
            busy--;
            continue;
        }
        // Woken once half the ring is free (PrintFinishedJobs).
        adderWaits = true;
        while (!HalfFree())
            kit::Sleep(roomMade, mutex);
        adderWaits = false;
    }
    Slot &slot = SlotOf(added++);
    slot.job = std::move(job);
    slot.state = SlotState::Waiting;
    slot.settled = false;
    slot.bytes = bytes;
    bytesInFlight += bytes;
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
