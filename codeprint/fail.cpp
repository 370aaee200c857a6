// SPDX-License-Identifier: MIT
#include "fail.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char *programName = "codeprint";

namespace {

std::atomic_flag failing = ATOMIC_FLAG_INIT;

} // namespace

// One failure is told, the first: both threads may fail at once (a clock
// that cannot be read fails for both), and the second then waits for the
// first to end the process. _exit, not exit: the other thread may be at
// work, and exit would run the process's clean-up under it. Nothing waits
// in stdio's buffers to be written: the fingerprint is the only output, and
// it comes after the last failure that can end the run here.
void Fail(const char *what, int error) {
    if (failing.test_and_set())
        for (;;)
            pause();
    std::fprintf(stderr, "%s: %s: %s\n", programName, what, std::strerror(error));
    _exit(EXIT_FAILURE);
}
