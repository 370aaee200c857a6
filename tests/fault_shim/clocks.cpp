// SPDX-License-Identifier: MIT
// The clock, made to fail, jump or be stepped:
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
//   KIT_FAIL_CLOCK=1            clock_gettime fails with EINVAL
#include "shim.h"

#include <time.h>

#include <cerrno>

using fault_shim::RealFunction;
using fault_shim::Setting;

namespace {

struct Settings {
    bool clockJumps, clockSteps, failClock;
} settings;

__attribute__((constructor)) void ReadSettings() {
    settings =
        Settings{Setting("KIT_CLOCK_JUMPS") != 0, Setting("KIT_CLOCK_STEPS") != 0, Setting("KIT_FAIL_CLOCK") != 0};
}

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
    if (fault_shim::inputAwaited.exchange(0) != 0) {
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
