// SPDX-License-Identifier: MIT
// The scheduler driven in-process with jobs of the test's own, which its
// workers hold several at a time and finish in an order of their own, on
// many threads and a ring of a few slots: every job is printed once, in
// the order in which it was added, with what its worker wrote into it;
// the thread that adds jobs waits while the ring is full, in slots or in
// bytes; streams are read one at a time, in their order.
#include "codeprintsum/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using codeprintsum::AddJob;
using codeprintsum::Job;
using codeprintsum::JobWorker;
using codeprintsum::Scheduler;
using codeprintsum::SchedulerSetup;
using codeprintsum::Started;

// What a fake job's worker writes into it: a digest made from its name,
// so that a job overwritten in its slot prints what does not match.
unsigned char Mark(const std::string &name, int i) {
    return static_cast<unsigned char>(std::hash<std::string>{}(name) >> (i % 8 * 8));
}

void Do(Job &job) {
    for (int i = 0; i < 16; i++)
        job.digest[i] = Mark(job.name, i);
}

bool Done(const Job &job) {
    for (int i = 0; i < 16; i++)
        if (job.digest[i] != Mark(job.name, i))
            return false;
    return true;
}

// What the test sees of a run, from the jobs' side.
struct Watch {
    std::atomic<long> added{0};      // jobs that AddJob has taken
    std::atomic<long> bytesAdded{0}; // what their names and notes hold
    std::atomic<int> streamsReading{0};
    std::atomic<long> lastStream{-1}; // the ticket of the last stream read
    std::atomic<bool> streamsOverlapped{false}, streamsOutOfOrder{false};
    // Touched by the printer alone, one call at a time.
    std::vector<std::string> printed;
    long bytesPrinted = 0;
    long mostInFlight = 0, mostBytesInFlight = 0;
    bool wrongJob = false;
};

// A worker that holds up to four jobs and finishes them in a random order,
// now and then after a pause; streams, the jobs named "stream...", it
// reads whole, noting whether another is read meanwhile.
JobWorker FakeWorker(Watch &watch, unsigned seed) {
    struct Hand {
        std::mt19937 random;
        std::vector<std::pair<Job *, std::uint64_t>> jobs;
    };
    Hand *const hand = new Hand;
    hand->random.seed(seed);
    JobWorker worker;
    worker.state = {hand, [](void *state) { delete static_cast<Hand *>(state); }};
    worker.mostInHand = 4;
    worker.readsAStream = [](Job &job) { return job.name.rfind("stream", 0) == 0; };
    worker.hasRoom = [hand] { return hand->jobs.size() < 4; };
    worker.holdsJobs = [hand] { return !hand->jobs.empty(); };
    worker.start = [hand](Job &job, std::uint64_t ticket, bool, bool stream) {
        if (stream)
            return Started::Whole;
        if (hand->random() % 4 == 0) {
            Do(job);
            return Started::Done;
        }
        hand->jobs.emplace_back(&job, ticket);
        return Started::InHand;
    };
    worker.finishSome = [hand](std::uint64_t *done) {
        if (hand->random() % 16 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(hand->random() % 200));
        const std::size_t pick = hand->random() % hand->jobs.size();
        Do(*hand->jobs[pick].first);
        done[0] = hand->jobs[pick].second;
        hand->jobs.erase(hand->jobs.begin() + static_cast<std::ptrdiff_t>(pick));
        return 1;
    };
    worker.doWhole = [&watch](Job &job, codeprint::SecondThreadPays) {
        if (watch.streamsReading++ != 0)
            watch.streamsOverlapped = true;
        const long ticket = std::stol(job.name.substr(6));
        if (watch.lastStream.exchange(ticket) > ticket)
            watch.streamsOutOfOrder = true;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        Do(job);
        watch.streamsReading--;
    };
    return worker;
}

// Runs `count` jobs through a scheduler of these budgets; a job in seven
// reads a stream, and one in five has only something to say.
void RunJobs(int threads, std::size_t slots, std::size_t bytes, int count) {
    const std::string what =
        std::to_string(threads) + " threads, " + std::to_string(slots) + " slots, " + std::to_string(bytes) + " bytes";
    Watch watch;
    Scheduler scheduler;
    SchedulerSetup setup;
    setup.budgets = {threads, slots, bytes};
    std::atomic<unsigned> seeds{1};
    setup.newWorker = [&] { return FakeWorker(watch, seeds++); };
    setup.print = [&](Job &job) {
        // The job printed is still in its slot: what was added since fits
        // the ring with it.
        const long printed = static_cast<long>(watch.printed.size());
        watch.mostInFlight = std::max(watch.mostInFlight, watch.added.load() - printed);
        watch.mostBytesInFlight = std::max(watch.mostBytesInFlight, watch.bytesAdded.load() - watch.bytesPrinted);
        watch.bytesPrinted += static_cast<long>(job.name.capacity() + job.note.capacity());
        watch.wrongJob = watch.wrongJob || (job.fingerprint && !Done(job));
        watch.printed.push_back(job.name);
    };
    setup.flush = [] {};
    codeprintsum::StartScheduler(scheduler, std::move(setup));
    std::vector<std::string> names;
    for (int i = 0; i < count; i++) {
        Job job;
        // Names of many lengths, for the budget in bytes.
        job.name = i % 7 == 3 ? "stream" + std::to_string(i)
                              : "file" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 50), 'x');
        job.fingerprint = i % 5 != 0;
        names.push_back(job.name);
        const long jobBytes = static_cast<long>(job.name.capacity() + job.note.capacity());
        AddJob(scheduler, std::move(job));
        watch.bytesAdded += jobBytes;
        watch.added++;
    }
    codeprintsum::StopScheduler(scheduler);
    EXPECT_EQ(watch.printed, names) << what;
    EXPECT_FALSE(watch.wrongJob) << what;
    EXPECT_LE(watch.mostInFlight, static_cast<long>(slots)) << what;
    // Never over the budget, the job added included: none here is larger
    // than the budget, which only a job alone may be.
    EXPECT_LE(watch.mostBytesInFlight, static_cast<long>(bytes)) << what;
    EXPECT_FALSE(watch.streamsOverlapped) << what;
    EXPECT_FALSE(watch.streamsOutOfOrder) << what;
}

TEST(Scheduler, JobsComeInOrderWhateverTheThreadsAndTheRing) {
    const struct {
        int threads;
        std::size_t slots;
    } runs[] = {{1, 1}, {1, 4}, {2, 1}, {2, 3}, {8, 4}, {32, 2}, {32, 64}, {4, 1024}};
    for (const auto &r : runs)
        RunJobs(r.threads, r.slots, 1024 * 1024, 3000);
}

// WaitForJobs returns once the printer's last flush is done, not only once
// the last job is printed: its caller writes to the output next. Called
// while the printer is in that flush, slowed here (and only that one),
// every job long printed, it waits for the flush.
TEST(Scheduler, WaitForJobsWaitsForTheLastFlush) {
    Watch watch;
    Scheduler scheduler;
    SchedulerSetup setup;
    setup.budgets = {2, 16, 1024 * 1024};
    setup.newWorker = [&] { return FakeWorker(watch, 7); };
    setup.print = [&](Job &job) { watch.printed.push_back(job.name); };
    std::atomic<bool> flushing{false};
    setup.flush = [&] {
        if (watch.printed.size() < 3)
            return;
        flushing = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        flushing = false;
    };
    codeprintsum::StartScheduler(scheduler, std::move(setup));
    for (int i = 0; i < 3; i++) {
        Job job;
        job.name = "file" + std::to_string(i);
        AddJob(scheduler, std::move(job));
    }
    // The jobs are done and printed by now, and the printer flushes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    codeprintsum::WaitForJobs(scheduler);
    EXPECT_FALSE(flushing.load()) << "WaitForJobs returned while the printer flushed";
    codeprintsum::StopScheduler(scheduler);
    EXPECT_EQ(watch.printed, (std::vector<std::string>{"file0", "file1", "file2"}));
}

TEST(Scheduler, TheAdderWaitsForBytes) {
    for (int threads : {1, 4, 16})
        RunJobs(threads, 1024, 600, 3000);
}

} // namespace
