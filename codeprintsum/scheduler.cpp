// SPDX-License-Identifier: MIT
// One idiom for every wait, as in the digest pipeline: a thread that must
// wait sleeps on a condition variable until what it waits for holds
// (kit::SleepUntil), and each change of the state under the mutex wakes the
// sleepers whose wait it may end, before the mutex is let go. No flag says
// who sleeps: waking a condition variable that nobody sleeps on costs
// little.
#include "codeprintsum/scheduler.h"

#include "common/checked_threads.h"

#include <algorithm>

namespace codeprintsum {
namespace {

Slot &SlotOf(Scheduler &s, std::uint64_t job) { return s.slots[job % s.slots.size()]; }

// What a job holds of the heap while it waits.
std::size_t BytesOf(const Job &job) { return job.name.capacity() + job.note.capacity() + job.said.capacity(); }

// Frees what a printed job held. Assigning an empty job would not:
// std::string's move assignment keeps its own buffer when the other's is
// empty, and the ring would keep a name's worth in every slot.
void Release(Job &job) {
    const Job gone = std::move(job);
    job = Job{};
}

// Whether a job of `bytes` may be added now: a slot is free and the names
// in flight stay within their budget; a job alone always may.
bool RoomFor(const Scheduler &s, std::size_t bytes) {
    return s.added == s.printed ||
           (s.added - s.printed < s.slots.size() && s.bytesInFlight + bytes <= s.setup.budgets.bytes);
}

// Whether half the ring, in slots and in bytes, is free: the adder, once
// it waits, is woken then, not for each job printed.
bool HalfFree(const Scheduler &s) {
    return s.added - s.printed <= s.slots.size() / 2 && s.bytesInFlight <= s.setup.budgets.bytes / 2;
}

// Whether a job's digest moves to a second thread, asked by a whole job
// before each piece of its file: once the file is large enough for that
// to pay, and while fewer threads than the budget are busy.
bool DigestThreadPays(void *context, std::uint64_t total, std::size_t n) {
    SchedulerThread &t = *static_cast<SchedulerThread *>(context);
    if (total + n < codeprint::kSecondThreadThreshold)
        return false;
    Scheduler &s = *t.scheduler;
    int now = s.busy.load();
    while (now < s.setup.budgets.threads)
        if (s.busy.compare_exchange_weak(now, now + 1)) {
            t.countsADigestThread = true;
            return true;
        }
    return false;
}

// Prints the done jobs from the oldest on, with the mutex held, which it
// lets go of while it prints. Where the next line must wait, for a job
// still being done or for the next one to be added, the output is flushed
// first, so that no finished line waits behind a slow file.
void PrintDoneJobs(Scheduler &s) {
    if (s.printing)
        return;
    s.printing = true;
    bool flushed = false;
    for (;;) {
        std::uint64_t end = s.printed;
        while (end < s.added && SlotOf(s, end).state == SlotState::Done)
            end++;
        if (end == s.printed && flushed)
            break;
        kit::Unlock(s.mutex);
        std::size_t freed = 0;
        for (std::uint64_t job = s.printed; job < end; job++) {
            s.setup.print(SlotOf(s, job).job);
            Release(SlotOf(s, job).job);
            freed += SlotOf(s, job).bytes;
        }
        if (end == s.printed)
            s.setup.flush();
        flushed = end == s.printed;
        kit::Lock(s.mutex);
        s.printed = end;
        s.bytesInFlight -= freed;
        if (HalfFree(s))
            kit::Wake(s.roomMade);
    }
    s.printing = false;
    if (s.printed == s.added)
        kit::Wake(s.printedAll);
}

// Notes that a job is settled, with the mutex held, and moves the turn of
// streams on past every settled job.
void Settle(Scheduler &s, std::uint64_t job) {
    SlotOf(s, job).settled = true;
    const std::uint64_t before = s.streamTurn;
    while (s.streamTurn < s.taken && SlotOf(s, s.streamTurn).settled)
        s.streamTurn++;
    if (s.streamTurn != before)
        kit::WakeAll(s.turnMoved);
}

// Marks a job done, with the mutex held, and prints what that finishes.
void FinishJob(Scheduler &s, std::uint64_t job) {
    SlotOf(s, job).state = SlotState::Done;
    if (job == s.printed)
        PrintDoneJobs(s);
}

// Works on the jobs in this thread's hand until one is done, with the
// mutex let go of, and marks done what finished. Returns whether any did.
bool FinishSomeInHand(SchedulerThread &t) {
    Scheduler &s = *t.scheduler;
    if (!t.worker.holdsJobs())
        return false;
    kit::Unlock(s.mutex);
    const int finished = t.worker.finishSome(t.done.data());
    kit::Lock(s.mutex);
    for (int i = 0; i < finished; i++)
        FinishJob(s, t.done[static_cast<std::size_t>(i)]);
    return finished > 0;
}

// Does a job at once, with the mutex held, which it lets go of meanwhile;
// the jobs in this thread's hand are done first, so that none of them
// waits for it.
void DoWholeJob(SchedulerThread &t, Job &job) {
    Scheduler &s = *t.scheduler;
    while (FinishSomeInHand(t)) {
    }
    kit::Unlock(s.mutex);
    t.worker.doWhole(job, codeprint::SecondThreadPays{DigestThreadPays, &t});
    if (t.countsADigestThread) {
        s.busy--;
        t.countsADigestThread = false;
    }
    kit::Lock(s.mutex);
}

// Starts a job that the worker took, with the mutex held, which it lets
// go of meanwhile. A stream waits for its turn, with this thread's hand
// emptied first, so that no job before it waits for this thread.
void StartJob(SchedulerThread &t, std::uint64_t job, bool othersWait, bool stream) {
    Scheduler &s = *t.scheduler;
    Job &work = SlotOf(s, job).job;
    if (stream) {
        while (FinishSomeInHand(t)) {
        }
        kit::SleepUntil(s.turnMoved, s.mutex, [&] { return s.streamTurn >= job; });
    } else {
        Settle(s, job);
    }
    kit::Unlock(s.mutex);
    const Started started = t.worker.start(work, job, othersWait, stream);
    kit::Lock(s.mutex);
    if (started == Started::InHand)
        return;
    if (started == Started::Whole)
        DoWholeJob(t, work);
    if (stream)
        Settle(s, job);
    FinishJob(s, job);
}

// Takes the next job, with the mutex held, which it lets go of while it
// looks the job's file up and starts on it.
void TakeNextJob(SchedulerThread &t) {
    Scheduler &s = *t.scheduler;
    const std::uint64_t job = s.taken++;
    Slot &slot = SlotOf(s, job);
    slot.state = SlotState::Taken;
    if (!slot.job.fingerprint) {
        Settle(s, job);
        FinishJob(s, job);
        return;
    }
    const bool othersWait = s.taken < s.added;
    kit::Unlock(s.mutex);
    const bool stream = t.worker.readsAStream(slot.job);
    kit::Lock(s.mutex);
    StartJob(t, job, othersWait, stream);
}

// Does some work, with the mutex held, which it lets go of while it works:
// takes the next jobs while the worker has room for them, then works on
// those in hand until one is done. Returns false when there was nothing
// to do.
bool DoSomeWork(SchedulerThread &t) {
    Scheduler &s = *t.scheduler;
    bool worked = false;
    while (s.taken < s.added && t.worker.hasRoom()) {
        TakeNextJob(t);
        worked = true;
    }
    return FinishSomeInHand(t) || worked;
}

// A worker counts as busy from the moment it wakes to when it sleeps.
void *Work(void *thread) {
    SchedulerThread &t = *static_cast<SchedulerThread *>(thread);
    Scheduler &s = *t.scheduler;
    kit::Lock(s.mutex);
    s.busy++;
    for (;;) {
        if (DoSomeWork(t))
            continue;
        if (s.noMoreJobs && s.taken == s.added)
            break;
        s.busy--;
        kit::SleepUntil(s.jobAdded, s.mutex, [&] { return s.taken < s.added || s.noMoreJobs; });
        s.busy++;
    }
    s.busy--;
    kit::Unlock(s.mutex);
    return nullptr;
}

std::unique_ptr<SchedulerThread> NewThread(Scheduler &s) {
    auto t = std::make_unique<SchedulerThread>();
    t->scheduler = &s;
    t->worker = s.setup.newWorker();
    t->done.resize(static_cast<std::size_t>(std::max(t->worker.mostInHand, 1)));
    return t;
}

} // namespace

void StartScheduler(Scheduler &s, SchedulerSetup setup) {
    s.setup = std::move(setup);
    s.slots.resize(std::max<std::size_t>(s.setup.budgets.slots, 1));
    for (int i = 0; s.setup.budgets.threads > 1 && i < s.setup.budgets.threads; i++) {
        std::unique_ptr<SchedulerThread> t = NewThread(s);
        if (!kit::StartThread(t->thread, Work, t.get()))
            break;
        s.threads.push_back(std::move(t));
    }
    // With one thread, or none to be had, all is done on this one.
    if (s.threads.empty())
        s.own = NewThread(s);
}

void AddJob(Scheduler &s, Job job) {
    const std::size_t bytes = BytesOf(job);
    kit::Lock(s.mutex);
    while (!RoomFor(s, bytes)) {
        if (s.own) {
            s.busy++;
            DoSomeWork(*s.own);
            s.busy--;
        } else {
            kit::SleepUntil(s.roomMade, s.mutex, [&] { return HalfFree(s); });
        }
    }
    Slot &slot = SlotOf(s, s.added++);
    slot.job = std::move(job);
    slot.state = SlotState::Waiting;
    slot.settled = false;
    slot.bytes = bytes;
    s.bytesInFlight += bytes;
    kit::Wake(s.jobAdded);
    kit::Unlock(s.mutex);
}

void WaitForJobs(Scheduler &s) {
    kit::Lock(s.mutex);
    if (s.own) {
        s.busy++;
        while (s.printed < s.added)
            DoSomeWork(*s.own);
        s.busy--;
    } else {
        // Until the printer is done too: it flushes the output after the
        // last job, and the caller may write to it next.
        kit::SleepUntil(s.printedAll, s.mutex, [&] { return s.printed == s.added && !s.printing; });
    }
    kit::Unlock(s.mutex);
}

void StopScheduler(Scheduler &s) {
    WaitForJobs(s);
    kit::Lock(s.mutex);
    s.noMoreJobs = true;
    kit::WakeAll(s.jobAdded);
    kit::Unlock(s.mutex);
    for (const std::unique_ptr<SchedulerThread> &t : s.threads)
        kit::Join(t->thread);
    s.threads.clear();
}

} // namespace codeprintsum
