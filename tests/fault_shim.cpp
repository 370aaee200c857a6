// SPDX-License-Identifier: MIT
// Makes system calls fail on demand in a program under test, loaded with
// LD_PRELOAD, for failures that cannot be brought about for real from outside:
//   KIT_FILL_DESCRIPTORS=1      once the program is loaded, every descriptor
//                               that the limit allows is taken
//   KIT_POLL_FAIL_AT=N          the N-th poll call fails with ENOMEM
//   KIT_POLL_NOT_READABLE_AT=N  the N-th poll call reports POLLERR alone
//   KIT_POLL_TIME_OUT_FIRST=N   the first N poll calls time out at once,
//                               reporting nothing ready
//   KIT_POLL_ADD_ERROR=1        every poll call that reports a descriptor
//                               ready also reports POLLERR on it
//   KIT_FAIL_GETRANDOM=1        getrandom fails with EIO
//   KIT_POLL_EINTR_AT=N         the N-th poll call fails with EINTR, as when a
//                               signal interrupts it
//   KIT_READ_FAIL_AFTER=N       reads of standard input fail with EIO once
//                               N bytes have been read
//   KIT_READ_FAIL_FILE=NAME     with KIT_READ_FAIL_AFTER, the file opened by
//                               a name that ends in NAME fails so instead,
//                               until its descriptor is closed
//   KIT_READ_EINTR_AT=N         the N-th read of standard input fails with
//                               EINTR, reading nothing
//   KIT_READ_EINTR_EVERY=N      every N-th read, of any descriptor, fails
//                               with EINTR, reading nothing
//   KIT_READ_SHORT=N            every read, of any descriptor, gives at
//                               most N bytes, as reads of /proc, FUSE with
//                               direct I/O and some network file systems do
//   KIT_STAT_SIZE=N             stat says that every regular file holds N
//                               bytes, as FUSE file systems may
//   KIT_STATFS_TYPE=N           statfs says that every file system is of
//                               type N (0x65735546: FUSE)
//   KIT_FAIL_THREAD_START=1     pthread_create fails with EAGAIN
//   KIT_TELL_THREAD_START=1     each thread started is told on standard
//                               error as "fault shim: thread started"
//   KIT_FAIL_CLOSE_STDOUT=1     close of standard output closes it, then
//                               fails with EIO, as some file systems do
//   KIT_CLOCK_JUMPS=1           the monotonic clock jumps a second ahead at
//                               each call, so that a thread that looks out
//                               for news before it sleeps goes to sleep at
//                               once
//   KIT_CLOCK_STEPS=1           the first monotonic reading while a read of
//                               standard input waits moves the clock ahead
//                               to 100 microseconds before a whole second,
//                               and the wall clock (CLOCK_REALTIME) is set
//                               back an hour at each reading, as a clock
//                               that is stepped: a thread that looks out
//                               while the input stalls, reckoning with the
//                               wrong clock or with seconds in the wrong
//                               units, goes on for about a second or for ever
//   KIT_FAIL_NEW_OVER=N         operator new of more than N bytes throws
//                               std::bad_alloc, as when memory runs out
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
//   KIT_THREAD_START_PAUSES=N   a thread that starts another sleeps N
//                               microseconds once it has, so that the new
//                               one runs first
//   KIT_FAIL_CLOCK=1            clock_gettime fails with EINVAL
//   KIT_FAIL_JOIN=1             pthread_join fails with EINVAL, joining
//                               nothing
// Every other call goes to the real function.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

int Setting(const char *name) {
    const char *value = std::getenv(name);
    return value ? std::atoi(value) : 0;
}

template <typename Function> Function Real(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The C library's function behind one of this file's, looked up at its
// first call and kept in `cache`. No static here that needs a guard on its
// first use: where the processor lacks atomic instructions (armel), the C++
// library guards such a static with a mutex, whose calls come back here,
// and would fail once locks are made to fail.
// The settings that the calls below read, read once the library is
// loaded, into plain data: a static read at its first use would need a
// guard (see RealFunction).
struct Settings {
    long readFailAfter;
    int readInterruptedAt;
    const char *readFailFile;
    bool clockJumps, clockSteps, failClock;
    long failNewOver;
    int readInterruptedEvery;
    long readShort;
    long statSize;
    long statfsType;
} settings;

__attribute__((constructor)) void ReadSettings() {
    const char *type = std::getenv("KIT_STATFS_TYPE");
    settings = Settings{Setting("KIT_READ_FAIL_AFTER"), Setting("KIT_READ_EINTR_AT"), std::getenv("KIT_READ_FAIL_FILE"),
                        Setting("KIT_CLOCK_JUMPS") != 0, Setting("KIT_CLOCK_STEPS") != 0,
                        Setting("KIT_FAIL_CLOCK") != 0, Setting("KIT_FAIL_NEW_OVER"),
                        Setting("KIT_READ_EINTR_EVERY"), Setting("KIT_READ_SHORT"), Setting("KIT_STAT_SIZE"),
                        type ? std::strtol(type, nullptr, 0) : 0};
}

template <typename Function>
Function RealFunction(std::atomic<Function> &cache, const char *name) {
    Function function = cache.load(std::memory_order_relaxed);
    if (function == nullptr) {
        function = Real<Function>(name);
        cache.store(function, std::memory_order_relaxed);
    }
    return function;
}

} // namespace

// The dynamic loader needs a free descriptor to load the program's
// libraries, so a descriptor limit alone cannot leave the program none: the
// table is filled here, after loading, before main.
__attribute__((constructor)) static void FillDescriptors() {
    if (Setting("KIT_FILL_DESCRIPTORS"))
        while (dup(2) >= 0) {
        }
}

namespace {

// poll and __poll_chk are one family of calls, and so are read and
// __read_chk: each family has one count, whichever entry a build calls.
int pollCalls = 0;
long delivered = 0;
// Set while a read of standard input waits, for KIT_CLOCK_STEPS, and
// cleared by the first monotonic reading meanwhile. Atomics of a word, not
// of a byte, in this file: a byte's exchange needs libatomic on some
// processors (RISC-V), which a preloaded library cannot count on.
std::atomic<int> inputAwaited{0};

// Fails the poll calls that the settings name; else calls `poll`.
template <typename Poll>
int PollOrFail(pollfd *fds, nfds_t count, Poll poll) {
    const int calls = ++pollCalls;
    if (calls <= Setting("KIT_POLL_TIME_OUT_FIRST")) {
        for (nfds_t i = 0; i < count; i++)
            fds[i].revents = 0;
        return 0;
    }
    if (calls == Setting("KIT_POLL_FAIL_AT")) {
        errno = ENOMEM;
        return -1;
    }
    if (calls == Setting("KIT_POLL_EINTR_AT")) {
        errno = EINTR;
        return -1;
    }
    if (calls == Setting("KIT_POLL_NOT_READABLE_AT")) {
        for (nfds_t i = 0; i < count; i++)
            fds[i].revents = 0;
        fds[0].revents = POLLERR;
        return 1;
    }
    const int ready = poll();
    if (ready > 0 && Setting("KIT_POLL_ADD_ERROR")) {
        for (nfds_t i = 0; i < count; i++)
            if (fds[i].revents != 0)
                fds[i].revents |= POLLERR;
    }
    return ready;
}

} // namespace

extern "C" int poll(pollfd *fds, nfds_t count, int timeout) {
    using Poll = int (*)(pollfd *, nfds_t, int);
    static std::atomic<Poll> cachedPoll{nullptr};
    const Poll real = RealFunction(cachedPoll, "poll");
    return PollOrFail(fds, count, [&] { return real(fds, count, timeout); });
}

// What a fortified build calls in place of poll where it cannot prove the
// array large enough; likewise for read below.
extern "C" int __poll_chk(pollfd *fds, nfds_t count, int timeout, size_t size) {
    using PollChk = int (*)(pollfd *, nfds_t, int, size_t);
    static std::atomic<PollChk> cachedPollChk{nullptr};
    const PollChk real = RealFunction(cachedPollChk, "__poll_chk");
    return PollOrFail(fds, count, [&] { return real(fds, count, timeout, size); });
}

extern "C" ssize_t getrandom(void *buffer, size_t length, unsigned int flags) {
    if (Setting("KIT_FAIL_GETRANDOM")) {
        errno = EIO;
        return -1;
    }
    using GetRandom = ssize_t (*)(void *, size_t, unsigned int);
    static std::atomic<GetRandom> cachedGetRandom{nullptr};
    const GetRandom real = RealFunction(cachedGetRandom, "getrandom");
    return real(buffer, length, flags);
}

namespace {

int stdinReads = 0;
std::atomic<long> reads{0};
// The descriptor whose reads fail once KIT_READ_FAIL_AFTER bytes are read:
// standard input, or the file that KIT_READ_FAIL_FILE names.
std::atomic<int> failingFd{0};

// Counts what the failing descriptor delivered; fails once the limit is
// reached, or when the read is one to be interrupted. `read` reads at most
// the length that it is given.
template <typename Read>
ssize_t ReadOrFail(int fd, size_t length, Read read) {
    const long failAfter = settings.readFailAfter;
    const int interruptedAt = settings.readInterruptedAt;
    if (fd == 0 && ++stdinReads == interruptedAt) {
        errno = EINTR;
        return -1;
    }
    if (settings.readInterruptedEvery > 0 && ++reads % settings.readInterruptedEvery == 0) {
        errno = EINTR;
        return -1;
    }
    if (settings.readShort > 0 && length > static_cast<size_t>(settings.readShort))
        length = static_cast<size_t>(settings.readShort);
    if (fd != failingFd.load())
        return read(length);
    if (failAfter > 0 && delivered >= failAfter) {
        errno = EIO;
        return -1;
    }
    inputAwaited = 1;
    const ssize_t n = read(length);
    inputAwaited = 0;
    if (n > 0)
        delivered += n;
    return n;
}

} // namespace

namespace {

// Notes the descriptor of the file that KIT_READ_FAIL_FILE names.
int NoteOpened(const char *path, int fd) {
    const char *const failing = settings.readFailFile;
    if (fd >= 0 && failing != nullptr) {
        const std::size_t length = std::strlen(path), end = std::strlen(failing);
        if (length >= end && std::strcmp(path + length - end, failing) == 0)
            failingFd = fd;
    }
    return fd;
}

} // namespace

namespace {

// Opens through the C library's function `which`, with the mode that
// follows the flags where they create a file.
int OpenThrough(const char *which, const char *path, int flags, va_list rest) {
    const mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(rest, int)) : 0;
    using Open = int (*)(const char *, int, ...);
    return NoteOpened(path, Real<Open>(which)(path, flags, mode));
}

} // namespace

// open and its family, whichever a build calls: the file offset's width
// (open64), or a fortified check of the flags (__open_2).
extern "C" int open(const char *path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const int fd = OpenThrough("open", path, flags, rest);
    va_end(rest);
    return fd;
}

extern "C" int open64(const char *path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const int fd = OpenThrough("open64", path, flags, rest);
    va_end(rest);
    return fd;
}

extern "C" int __open_2(const char *path, int flags) {
    using Open = int (*)(const char *, int);
    static std::atomic<Open> cachedOpen{nullptr};
    const Open real = RealFunction(cachedOpen, "__open_2");
    return NoteOpened(path, real(path, flags));
}

extern "C" int __open64_2(const char *path, int flags) {
    using Open = int (*)(const char *, int);
    static std::atomic<Open> cachedOpen{nullptr};
    const Open real = RealFunction(cachedOpen, "__open64_2");
    return NoteOpened(path, real(path, flags));
}

extern "C" ssize_t read(int fd, void *buffer, size_t length) {
    using Read = ssize_t (*)(int, void *, size_t);
    static std::atomic<Read> cachedRead{nullptr};
    const Read real = RealFunction(cachedRead, "read");
    return ReadOrFail(fd, length, [&](size_t most) { return real(fd, buffer, most); });
}

extern "C" ssize_t __read_chk(int fd, void *buffer, size_t length, size_t size) {
    using ReadChk = ssize_t (*)(int, void *, size_t, size_t);
    static std::atomic<ReadChk> cachedReadChk{nullptr};
    const ReadChk real = RealFunction(cachedReadChk, "__read_chk");
    return ReadOrFail(fd, length, [&](size_t most) { return real(fd, buffer, most, size); });
}

namespace {

// What stat says, with the size that KIT_STAT_SIZE gives a regular file.
template <typename Status> int StatOrLie(int result, Status *status) {
    if (result == 0 && settings.statSize > 0 && S_ISREG(status->st_mode))
        status->st_size = settings.statSize;
    return result;
}

// What statfs says, with the type that KIT_STATFS_TYPE gives.
template <typename Status> int StatfsOrLie(int result, Status *status) {
    if (result == 0 && settings.statfsType != 0)
        status->f_type = static_cast<decltype(status->f_type)>(settings.statfsType);
    return result;
}

} // namespace

// stat and statfs, with the widths of their records that a build calls.
// (Where a build calls them by other names, as a 32-bit build with 64-bit
// times does, nothing is changed.)
extern "C" int stat(const char *path, struct stat *status) {
    using Stat = int (*)(const char *, struct stat *);
    static std::atomic<Stat> cachedStat{nullptr};
    return StatOrLie(RealFunction(cachedStat, "stat")(path, status), status);
}

extern "C" int stat64(const char *path, struct stat64 *status) {
    using Stat = int (*)(const char *, struct stat64 *);
    static std::atomic<Stat> cachedStat{nullptr};
    return StatOrLie(RealFunction(cachedStat, "stat64")(path, status), status);
}

extern "C" int statfs(const char *path, struct statfs *status) {
    using Statfs = int (*)(const char *, struct statfs *);
    static std::atomic<Statfs> cachedStatfs{nullptr};
    return StatfsOrLie(RealFunction(cachedStatfs, "statfs")(path, status), status);
}

extern "C" int statfs64(const char *path, struct statfs64 *status) {
    using Statfs = int (*)(const char *, struct statfs64 *);
    static std::atomic<Statfs> cachedStatfs{nullptr};
    return StatfsOrLie(RealFunction(cachedStatfs, "statfs64")(path, status), status);
}

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes,
                              void *(*start)(void *), void *argument) {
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

extern "C" int close(int fd) {
    using Close = int (*)(int);
    static std::atomic<Close> cachedClose{nullptr};
    const Close real = RealFunction(cachedClose, "close");
    const int result = real(fd);
    // The failing file's number may go to another file once it is closed.
    int failing = fd;
    if (result == 0 && settings.readFailFile != nullptr)
        failingFd.compare_exchange_strong(failing, -1);
    if (result == 0 && fd == STDOUT_FILENO && Setting("KIT_FAIL_CLOSE_STDOUT")) {
        errno = EIO;
        return -1;
    }
    return result;
}

namespace {

constexpr long long kNanosecondsPerSecond = 1000 * 1000 * 1000;

// Moves the monotonic clock ahead to 100 microseconds before a whole
// second at the first reading while the input is awaited: a look-out that
// starts then crosses a whole second at once.
void NearAWholeSecond(timespec *now) {
    // In microseconds, in a word that every processor changes atomically
    // without a library's help (32-bit ARM has no 64-bit atomics): the
    // moves of a test's life add up to far less than it holds.
    static std::atomic<long> offsetMicroseconds{0};
    long long t = now->tv_sec * kNanosecondsPerSecond + now->tv_nsec + offsetMicroseconds.load() * 1000LL;
    if (inputAwaited.exchange(0) != 0) {
        long long wanted = (t / kNanosecondsPerSecond + 1) * kNanosecondsPerSecond - 100 * 1000;
        if (wanted < t)
            wanted += kNanosecondsPerSecond;
        const long move = static_cast<long>((wanted - t + 999) / 1000);
        offsetMicroseconds += move;
        t += move * 1000LL;
    }
    now->tv_sec = static_cast<time_t>(t / kNanosecondsPerSecond);
    now->tv_nsec = static_cast<long>(t % kNanosecondsPerSecond);
}

} // namespace

extern "C" int clock_gettime(clockid_t clock, timespec *now) {
    using ClockGettime = int (*)(clockid_t, timespec *);
    static std::atomic<ClockGettime> cachedClockGettime{nullptr};
    const ClockGettime real = RealFunction(cachedClockGettime, "clock_gettime");
    const bool jumps = settings.clockJumps, steps = settings.clockSteps, fails = settings.failClock;
    static std::atomic<long> jumped{0};
    static std::atomic<long> steppedBack{0};
    if (fails) {
        errno = EINVAL;
        return -1;
    }
    const int result = real(clock, now);
    if (result != 0)
        return result;
    if (jumps && clock == CLOCK_MONOTONIC)
        now->tv_sec += jumped++;
    if (steps && clock == CLOCK_MONOTONIC)
        NearAWholeSecond(now);
    if (steps && clock == CLOCK_REALTIME)
        now->tv_sec -= 3600 * ++steppedBack;
    return result;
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
thread_local int failingTurn = 0;  // this thread's place among them, from 1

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
    const int n = snprintf(told, sizeof told, "fault shim: the first thread slept %d times\n",
                           firstThreadSleeps.load());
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

void *operator new(std::size_t size) {
    const long limit = settings.failNewOver;
    if (limit > 0 && size > static_cast<std::size_t>(limit))
        throw std::bad_alloc();
    using New = void *(*)(std::size_t);
    // The name of operator new(std::size_t) as the C++ library exports it:
    // std::size_t is unsigned long (m) or, on some 32-bit processors,
    // unsigned int (j).
    static std::atomic<New> cachedNew{nullptr};
    const New real = RealFunction(cachedNew, std::is_same_v<std::size_t, unsigned long> ? "_Znwm" : "_Znwj");
    return real(size);
}
