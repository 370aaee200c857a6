// SPDX-License-Identifier: MIT
#include "common/close_stdout.h"

#include "common/program_name.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kit {
namespace {

int firstWriteError = 0;

} // namespace

void NoteWriteError() {
    if (firstWriteError == 0 && std::ferror(stdout))
        firstWriteError = errno;
}

bool CloseStdout() {
    int error = 0;
    if (std::fflush(stdout) != 0)
        error = errno;
    else if (std::ferror(stdout))
        error = firstWriteError != 0 ? firstWriteError : -1;
    // With nothing left to write, a descriptor that was never open is no
    // failure.
    else if (close(STDOUT_FILENO) != 0 && errno != EBADF)
        error = errno;
    // A failure that the program did not note has no reason that can be
    // trusted; every output of the kit's programs is noted.
    if (error > 0)
        std::fprintf(stderr, "%s: write error: %s\n", ProgramName(), std::strerror(error));
    else if (error < 0)
        std::fprintf(stderr, "%s: write error\n", ProgramName());
    return error == 0;
}

} // namespace kit
