// SPDX-License-Identifier: MIT
// Thread calls made to fail, or to pause so that two threads meet in the
// orders that plain runs seldom give, and the end of the process:
//   KIT_FAIL_THREAD_START=1     pthread_create fails with EAGAIN
//   KIT_TELL_THREAD_START=1     each thread started is told on standard
//                               error as "fault shim: thread started"
//   KIT_THREAD_START_PAUSES=N   a thread that starts another sleeps N
//                               microseconds once it has, so that the new
//                               one runs first
//   KIT_FAIL_JOIN=1             pthread_join fails with EINVAL, joining
//                               nothing
//   KIT_FIRST_THREAD_PAUSES=N   pthread_mutex_unlock in the process's first
//                               thread sleeps N microseconds once the mutex
//                               is let go, so that other threads run on in
//                               that gap
//   KIT_SECOND_THREAD_PAUSES=N  the same in every other thread
//   KIT_FIRST_THREAD_PAUSES_BEFORE_LOCK=N
//                               pthread_mutex_lock in the process's first
//                               thread sleeps N microseconds before it locks
//   KIT_SECOND_THREAD_PAUSES_BEFORE_LOCK=N
//                               the same in every other thread
//   KIT_COUNT_SLEEPS=1          at exit, the number of pthread_cond_wait
//                               calls of the first thread is told on
//                               standard error as "fault shim: the first
//                               thread slept N times"
//   KIT_FAIL_LOCK_AT=N          the N-th pthread_mutex_lock and every later
//                               one fail with EINVAL, locking nothing; so
//                               do pthread_cond_wait calls from then on
//   KIT_FAILURES_MEET=1         with KIT_FAIL_LOCK_AT, each failing call
//                               first wakes every thread that sleeps in
//                               pthread_cond_wait, then waits (up to two
//                               seconds) until a call of a second thread
//                               fails too, so that two threads fail at once
//   KIT_EXIT_PAUSES=N           _exit sleeps N microseconds first, so that
//                               what another thread does meanwhile shows
#include "shim.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

using fault_shim::RealFunction;
using fault_shim::Setting;

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*start)(void *),
                              void *argument) {
    if (Setting("KIT_FAIL_THREAD_START"))
        return EAGAIN;
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static std::atomic<Create> cachedCreate{nullptr};
    const Create real = RealFunction(cachedCreate, "pthread_create");
    const int result = real(thread, attributes, start, argument);
    if (result == 0 && Setting("KIT_TELL_THREAD_START")) {
        const char told[] = "fault shim: thread started\n";
        if (write(STDERR_FILENO, told, sizeof told - 1) < 0)
            return result;
    }
    if (result == 0 && Setting("KIT_THREAD_START_PAUSES"))
        usleep(static_cast<useconds_t>(Setting("KIT_THREAD_START_PAUSES")));
    return result;
}

extern "C" int pthread_join(pthread_t thread, void **result) {
    if (Setting("KIT_FAIL_JOIN"))
        return EINVAL;
    using Join = int (*)(pthread_t, void **);
    static std::atomic<Join> cachedJoin{nullptr};
    const Join real = RealFunction(cachedJoin, "pthread_join");
    return real(thread, result);
}

namespace {

int firstThreadPause = 0;
int secondThreadPause = 0;
int firstThreadPauseBeforeLock = 0;
int secondThreadPauseBeforeLock = 0;
int failLockAt = 0;
bool failuresMeet = false;
bool countSleeps = false;
std::atomic<int> locks{0};
std::atomic<int> failingThreadCalls{0};
std::atomic<int> firstThreadSleeps{0};

bool InFirstThread() { return syscall(SYS_gettid) == getpid(); }

// The condition variables that threads have slept on, so that a failing
// call can wake their sleepers; a few are all that the kit's programs use.
constexpr int kMostConditions = 16;
std::atomic<pthread_cond_t *> slept[kMostConditions];

void NoteSleptOn(pthread_cond_t *condition) {
    for (std::atomic<pthread_cond_t *> &entry : slept) {
        pthread_cond_t *seen = entry.load();
        if (seen == condition)
            return;
        if (seen == nullptr && entry.compare_exchange_strong(seen, condition))
            return;
    }
}

// Threads that have come to fail a call, for KIT_FAILURES_MEET.
std::atomic<int> failing{0};
thread_local int failingTurn = 0; // this thread's place among them, from 1

// A thread call that is to fail: with KIT_FAILURES_MEET, wakes the
// sleepers, so that they come to call again, and waits for a second thread
// to fail too; the thread that came first returns first, so that its
// failure is the one told first. Returns the error to give.
int FailThreadCall() {
    failingThreadCalls = 1;
    if (failuresMeet) {
        if (failingTurn == 0)
            failingTurn = ++failing;
        using Broadcast = int (*)(pthread_cond_t *);
        static std::atomic<Broadcast> cachedBroadcast{nullptr};
        const Broadcast broadcast = RealFunction(cachedBroadcast, "pthread_cond_broadcast");
        for (std::atomic<pthread_cond_t *> &entry : slept)
            if (pthread_cond_t *condition = entry.load())
                broadcast(condition);
        for (int waited = 0; failing.load() < 2 && waited < 2000; waited++)
            usleep(1000);
        if (failingTurn > 1)
            usleep(50 * 1000);
    }
    return EINVAL;
}

void TellSleeps() {
    char told[80];
    const int n =
        snprintf(told, sizeof told, "fault shim: the first thread slept %d times\n", firstThreadSleeps.load());
    if (write(STDERR_FILENO, told, static_cast<size_t>(n)) < 0)
        return;
}

} // namespace

__attribute__((constructor)) static void ReadPauses() {
    firstThreadPause = Setting("KIT_FIRST_THREAD_PAUSES");
    secondThreadPause = Setting("KIT_SECOND_THREAD_PAUSES");
    firstThreadPauseBeforeLock = Setting("KIT_FIRST_THREAD_PAUSES_BEFORE_LOCK");
    secondThreadPauseBeforeLock = Setting("KIT_SECOND_THREAD_PAUSES_BEFORE_LOCK");
    failLockAt = Setting("KIT_FAIL_LOCK_AT");
    failuresMeet = Setting("KIT_FAILURES_MEET");
    countSleeps = Setting("KIT_COUNT_SLEEPS");
    if (countSleeps)
        atexit(TellSleeps);
}

namespace {

// Sleeps for the pause that the settings give this thread, if any.
void PauseThisThread(int inFirstThread, int inOtherThreads) {
    if (inFirstThread == 0 && inOtherThreads == 0)
        return;
    const int pause = InFirstThread() ? inFirstThread : inOtherThreads;
    if (pause > 0)
        usleep(static_cast<useconds_t>(pause));
}

} // namespace

extern "C" int pthread_mutex_lock(pthread_mutex_t *mutex) {
    using Lock = int (*)(pthread_mutex_t *);
    static std::atomic<Lock> real{nullptr};
    const Lock lock = RealFunction(real, "pthread_mutex_lock");
    if (failLockAt > 0 && ++locks >= failLockAt)
        return FailThreadCall();
    PauseThisThread(firstThreadPauseBeforeLock, secondThreadPauseBeforeLock);
    return lock(mutex);
}

extern "C" int pthread_cond_wait(pthread_cond_t *condition, pthread_mutex_t *mutex) {
    using Wait = int (*)(pthread_cond_t *, pthread_mutex_t *);
    static std::atomic<Wait> cachedWait{nullptr};
    const Wait real = RealFunction(cachedWait, "pthread_cond_wait");
    if (failingThreadCalls)
        return FailThreadCall();
    if (failuresMeet)
        NoteSleptOn(condition);
    if (countSleeps && InFirstThread())
        firstThreadSleeps++;
    return real(condition, mutex);
}

// noreturn, as the C library declares it.
extern "C" void _exit(int status) {
    using Exit = void (*)(int);
    static std::atomic<Exit> cachedExit{nullptr};
    const Exit real = RealFunction(cachedExit, "_exit");
    if (Setting("KIT_EXIT_PAUSES"))
        usleep(static_cast<useconds_t>(Setting("KIT_EXIT_PAUSES")));
    real(status);
    __builtin_unreachable();
}

extern "C" int pthread_mutex_unlock(pthread_mutex_t *mutex) {
    using Unlock = int (*)(pthread_mutex_t *);
    static std::atomic<Unlock> real{nullptr};
    const int result = RealFunction(real, "pthread_mutex_unlock")(mutex);
    PauseThisThread(firstThreadPause, secondThreadPause);
    return result;
}
