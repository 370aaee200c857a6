// SPDX-License-Identifier: MIT
#include "common/fail.h"

#include "common/program_name.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit {
namespace {

std::atomic_flag failing = ATOMIC_FLAG_INIT;
std::atomic<int> failureStatus{EXIT_FAILURE};

// Lets the first failure through; the later ones wait for it to end the
// process.
void WaitUnlessFirst() {
    if (failing.test_and_set())
        for (;;)
            pause();
}

} // namespace

// One failure is told, the first: several threads may fail at once (a
// clock that cannot be read fails for all), and the later ones then wait
// for the first to end the process. _exit, not exit: the other threads may
// be at work, and exit would run the process's clean-up under them. The
// caller has flushed whatever output must come before the message.
void Fail(const char *what, int error) {
    WaitUnlessFirst();
    std::fprintf(stderr, "%s: %s: %s\n", ProgramName(), what, std::strerror(error));
    _exit(failureStatus);
}

void FailSaying(const char *message) {
    WaitUnlessFirst();
    std::fprintf(stderr, "%s: %s\n", ProgramName(), message);
    _exit(failureStatus);
}

void SetFailureStatus(int status) { failureStatus = status; }

} // namespace kit
