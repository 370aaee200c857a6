// SPDX-License-Identifier: MIT
#include "fail.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char *programName = "codeprint";

// _exit, not exit: the other thread, if one runs, may be at work, and exit
// would run the process's clean-up under it. Nothing waits in stdio's
// buffers to be written: the fingerprint is the only output, and it comes
// after the last failure that can end the run here.
void Fail(const char *what, int error) {
    std::fprintf(stderr, "%s: %s: %s\n", programName, what, std::strerror(error));
    _exit(EXIT_FAILURE);
}
