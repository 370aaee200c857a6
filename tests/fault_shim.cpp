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
//   KIT_READ_FAIL_AFTER=N       reads of standard input fail with EIO once
//                               N bytes have been read
//   KIT_FAIL_THREAD_START=1     pthread_create fails with EAGAIN
//   KIT_TELL_THREAD_START=1     each thread started is told on standard
//                               error as "fault shim: thread started"
//   KIT_FAIL_CLOSE_STDOUT=1     close of standard output closes it, then
//                               fails with EIO, as some file systems do
//   KIT_CLOCK_JUMPS=1           the monotonic clock jumps a second ahead at
//                               each call, so that a thread that looks out
//                               for news before it sleeps goes to sleep at
//                               once
//   KIT_FAIL_NEW_OVER=N         operator new of more than N bytes throws
//                               std::bad_alloc, as when memory runs out
//   KIT_FIRST_THREAD_PAUSES=N   pthread_mutex_unlock in the process's first
//                               thread sleeps N microseconds once the mutex
//                               is let go, so that other threads run on in
//                               that gap
//   KIT_SECOND_THREAD_PAUSES=N  the same in every other thread
//   KIT_THREAD_START_PAUSES=N   a thread that starts another sleeps N
//                               microseconds once it has, so that the new
//                               one runs first
//   KIT_FAIL_CLOCK=1            clock_gettime fails with EINVAL
//   KIT_FAIL_JOIN=1             pthread_join fails with EINVAL, joining
//                               nothing
// Every other call goes to the real function.
#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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
long stdinDelivered = 0;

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
    static const Poll real = Real<Poll>("poll");
    return PollOrFail(fds, count, [&] { return real(fds, count, timeout); });
}

// What a fortified build calls in place of poll where it cannot prove the
// array large enough; likewise for read below.
extern "C" int __poll_chk(pollfd *fds, nfds_t count, int timeout, size_t size) {
    using PollChk = int (*)(pollfd *, nfds_t, int, size_t);
    static const PollChk real = Real<PollChk>("__poll_chk");
    return PollOrFail(fds, count, [&] { return real(fds, count, timeout, size); });
}

extern "C" ssize_t getrandom(void *buffer, size_t length, unsigned int flags) {
    if (Setting("KIT_FAIL_GETRANDOM")) {
        errno = EIO;
        return -1;
    }
    using GetRandom = ssize_t (*)(void *, size_t, unsigned int);
    static const GetRandom real = Real<GetRandom>("getrandom");
    return real(buffer, length, flags);
}

namespace {

// Counts what standard input delivered; fails once the limit is reached.
template <typename Read>
ssize_t ReadOrFail(int fd, Read read) {
    static const long failAfter = Setting("KIT_READ_FAIL_AFTER");
    if (fd != 0 || failAfter <= 0)
        return read();
    if (stdinDelivered >= failAfter) {
        errno = EIO;
        return -1;
    }
    const ssize_t n = read();
    if (n > 0)
        stdinDelivered += n;
    return n;
}

} // namespace

extern "C" ssize_t read(int fd, void *buffer, size_t length) {
    using Read = ssize_t (*)(int, void *, size_t);
    static const Read real = Real<Read>("read");
    return ReadOrFail(fd, [&] { return real(fd, buffer, length); });
}

extern "C" ssize_t __read_chk(int fd, void *buffer, size_t length, size_t size) {
    using ReadChk = ssize_t (*)(int, void *, size_t, size_t);
    static const ReadChk real = Real<ReadChk>("__read_chk");
    return ReadOrFail(fd, [&] { return real(fd, buffer, length, size); });
}

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes,
                              void *(*start)(void *), void *argument) {
    if (Setting("KIT_FAIL_THREAD_START"))
        return EAGAIN;
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const Create real = Real<Create>("pthread_create");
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
    static const Join real = Real<Join>("pthread_join");
    return real(thread, result);
}

extern "C" int close(int fd) {
    using Close = int (*)(int);
    static const Close real = Real<Close>("close");
    const int result = real(fd);
    if (result == 0 && fd == STDOUT_FILENO && Setting("KIT_FAIL_CLOSE_STDOUT")) {
        errno = EIO;
        return -1;
    }
    return result;
}

extern "C" int clock_gettime(clockid_t clock, timespec *now) {
    using ClockGettime = int (*)(clockid_t, timespec *);
    static const ClockGettime real = Real<ClockGettime>("clock_gettime");
    static const bool jumps = Setting("KIT_CLOCK_JUMPS");
    static const bool fails = Setting("KIT_FAIL_CLOCK");
    static std::atomic<long> jumped{0};
    if (fails) {
        errno = EINVAL;
        return -1;
    }
    const int result = real(clock, now);
    if (result == 0 && jumps && clock == CLOCK_MONOTONIC)
        now->tv_sec += jumped++;
    return result;
}

namespace {

int firstThreadPause = 0;
int secondThreadPause = 0;

} // namespace

__attribute__((constructor)) static void ReadPauses() {
    firstThreadPause = Setting("KIT_FIRST_THREAD_PAUSES");
    secondThreadPause = Setting("KIT_SECOND_THREAD_PAUSES");
}

// No static here that needs a guard on its first use: where the processor
// lacks atomic instructions (armel), the C++ library guards such a static
// with a mutex, whose unlock would come back here.
extern "C" int pthread_mutex_unlock(pthread_mutex_t *mutex) {
    using Unlock = int (*)(pthread_mutex_t *);
    static std::atomic<Unlock> real{nullptr};
    Unlock unlock = real.load(std::memory_order_relaxed);
    if (unlock == nullptr) {
        unlock = Real<Unlock>("pthread_mutex_unlock");
        real.store(unlock, std::memory_order_relaxed);
    }
    const int result = unlock(mutex);
    if (firstThreadPause > 0 || secondThreadPause > 0) {
        const int pause = syscall(SYS_gettid) == getpid() ? firstThreadPause : secondThreadPause;
        if (pause > 0)
            usleep(static_cast<useconds_t>(pause));
    }
    return result;
}

void *operator new(std::size_t size) {
    static const long limit = Setting("KIT_FAIL_NEW_OVER");
    if (limit > 0 && size > static_cast<std::size_t>(limit))
        throw std::bad_alloc();
    using New = void *(*)(std::size_t);
    // The name of operator new(std::size_t) as the C++ library exports it:
    // std::size_t is unsigned long (m) or, on some 32-bit processors,
    // unsigned int (j).
    static const New real = Real<New>(std::is_same_v<std::size_t, unsigned long> ? "_Znwm" : "_Znwj");
    return real(size);
}
