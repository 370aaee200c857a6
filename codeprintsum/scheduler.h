// SPDX-License-Identifier: MIT
// The scheduler: jobs done on several threads, their results printed in the
// order in which they were added, within budgets of threads, slots and
// bytes. Jobs wait in a ring: the thread that adds them waits while it is
// full, the workers take them in order, and whichever worker finishes the
// oldest job prints every finished job from there on, one at a time. With
// one thread no worker starts: the thread that adds jobs does them itself
// once the ring is full, the same code on one thread.
//
// What a job is done with is the caller's (a JobWorker for each thread):
// a worker may keep several jobs in hand and finish them in any order. A
// job that reads a stream is read in its turn, when every job before it
// is known to read none or has read its own, since two names may stand
// for one stream.
#ifndef CODEPRINTSUM_SCHEDULER_H
#define CODEPRINTSUM_SCHEDULER_H

#include "tokens/dialect.h"
#include "codeprint/fingerprint.h"
#include "codeprintsum/fingerprint_kind.h"

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace codeprintsum {

// One entry of the input, in its order: a file to fingerprint, or only
// something to say at that place in the output.
struct Job {
    std::string name; // the file; "-" is standard input
    FingerprintKind kind = FingerprintKind::Codeprint;
    tokens::Dialect dialect = tokens::Dialect::Cxx; // how --tokens reads it
    bool namedOnStdin = false;                      // standard input holds the names or the list
    bool fingerprint = true;                        // false: nothing to do but print
    std::string note;                               // what the printer needs besides: an
                                                    // expected digest, or what to say
    // Set by the thread that does it.
    long long exactSize = -1; // the size, where no read is needed to find
                              // the end (lane_worker.h)
    int error = 0;            // 0, or why the file could not be read
    std::string said;         // what to say on standard error where it is printed
    bool isStdin = false;     // named on standard input, it is standard input: not read
    unsigned char digest[16] = {};
};

// How a job starts.
enum class Started {
    InHand, // the worker keeps it, for JobWorker::finishSome
    Done,   // it is done: its error is noted, or it had nothing to read
    Whole,  // it is to be done at once, by JobWorker::doWhole
};

// What one thread does its jobs with, made for it by SchedulerSetup's
// newWorker; only that thread calls it.
struct JobWorker {
    // Whether a job reads a stream; may note in the job what it learnt.
    std::function<bool(Job &job)> readsAStream;
    // Whether it can take one more job in hand.
    std::function<bool()> hasRoom;
    // Whether it holds jobs in hand.
    std::function<bool()> holdsJobs;
    // Starts on a job, whose `ticket` finishSome gives back once it is
    // done. `othersWait`: jobs wait to be taken after it; `stream`: the job
    // reads a stream, and is never kept in hand (Whole or Done).
    std::function<Started(Job &job, std::uint64_t ticket, bool othersWait, bool stream)> start;
    // Works on the jobs in hand until at least one is done; puts their
    // tickets in `done` (room for as many as it can hold) and returns how
    // many; 0 when it held none.
    std::function<int(std::uint64_t *done)> finishSome;
    // Does a job that started Whole; `pays` says when its digest is to
    // move to a second thread.
    std::function<void(Job &job, codeprint::SecondThreadPays pays)> doWhole;
    // The most jobs that it holds in hand at once.
    int mostInHand = 1;
    // What the calls above work on, freed with the worker. Owned here
    // alone, never shared: std::shared_ptr counts its owners under a mutex
    // where the processor lacks 2-byte atomics (riscv64), and a lock that
    // fails there throws instead of ending the run with the kit's message.
    std::unique_ptr<void, void (*)(void *)> state{nullptr, nullptr};
};

// What a scheduler may use.
struct SchedulerBudgets {
    int threads = 1;                 // that do jobs, digest threads included
    std::size_t slots = 1024;        // jobs added and not yet printed
    std::size_t bytes = 1024 * 1024; // that their names and notes hold
};

struct SchedulerSetup {
    SchedulerBudgets budgets;
    // A worker for each thread that does jobs.
    std::function<JobWorker()> newWorker;
    // Prints a done job; called for every job, in the order in which they
    // were added, by one thread at a time.
    std::function<void(Job &job)> print;
    // Writes out what the lines printed so far left in a buffer; called
    // by the printer whenever it stops, the next line waiting.
    std::function<void()> flush;
};

enum class SlotState { Waiting, Taken, Done };

struct Slot {
    Job job;
    SlotState state = SlotState::Waiting;
    bool settled = false;  // known to read no stream, or done
    std::size_t bytes = 0; // what the job's name and note hold of the heap
};

struct Scheduler;

// A thread that does jobs: a worker, or the adder where none runs.
struct SchedulerThread {
    Scheduler *scheduler = nullptr;
    JobWorker worker;
    pthread_t thread{};
    bool countsADigestThread = false; // its whole job's digest runs apart
    std::vector<std::uint64_t> done;  // the tickets that finishSome gives
};

// Jobs [printed, taken) are being done or done, jobs [taken, added) wait
// to be taken; job k lies in slot k % slots.size(). Under `mutex` all of
// it but the slots of jobs being done or printed, which belong to the
// worker that took the job, or to the printer until it moves `printed`
// past them. Every job before `streamTurn` is settled: known to read no
// stream, or done.
struct Scheduler {
    SchedulerSetup setup;
    std::vector<Slot> slots;
    std::uint64_t printed = 0, taken = 0, added = 0, streamTurn = 0;
    std::size_t bytesInFlight = 0; // of jobs [printed, added)
    bool printing = false;         // a thread prints
    bool noMoreJobs = false;       // the workers may end
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t jobAdded = PTHREAD_COND_INITIALIZER;   // workers sleep here
    pthread_cond_t roomMade = PTHREAD_COND_INITIALIZER;   // the adder sleeps here
    pthread_cond_t printedAll = PTHREAD_COND_INITIALIZER; // a drain sleeps here
    pthread_cond_t turnMoved = PTHREAD_COND_INITIALIZER;  // a stream's reader sleeps here
    std::vector<std::unique_ptr<SchedulerThread>> threads;
    std::unique_ptr<SchedulerThread> own; // where no worker runs: the adder's
    // The threads that do jobs now, digest threads included: a file's
    // digest moves to a second thread only while fewer than the budget's
    // threads are busy, so that large files use idle processors and never
    // crowd out other files.
    std::atomic<int> busy{0};

    Scheduler() = default;
    Scheduler(const Scheduler &) = delete;
    Scheduler &operator=(const Scheduler &) = delete;
};

// Starts the workers (as many of the budget's threads as can be had, none
// for one thread).
void StartScheduler(Scheduler &scheduler, SchedulerSetup setup);

// Adds a job at the end; waits while the ring is full, in slots or bytes.
void AddJob(Scheduler &scheduler, Job job);

// Waits until every job added so far is done and printed.
void WaitForJobs(Scheduler &scheduler);

// Ends the workers, once every job is printed.
void StopScheduler(Scheduler &scheduler);

} // namespace codeprintsum

#endif
