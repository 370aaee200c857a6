// SPDX-License-Identifier: MIT
// The last check of a program that writes its results to standard output,
// in the way of gnulib's close_stdout: compiled into each program, which
// otherwise share nothing.
#ifndef KIT_CLOSE_STDOUT_H
#define KIT_CLOSE_STDOUT_H

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// Whether everything written to standard output got there. A write can
// fail when stdio flushes what it still holds; or earlier, when a
// line-buffered stream (a terminal, `stdbuf -oL`) wrote a line end, which
// only the stream's error flag remembers; or at the close of the
// descriptor, where some file systems report it. When something failed,
// says so on standard error as "<program>: write error: <reason>", the
// reason being that of the call that failed now; when only the error flag
// tells of an earlier failure, errno may have changed since, and the
// message gives no reason rather than a wrong one. Nothing may be written
// to standard output after it.
inline bool CloseStdout(const char *program) {
    int error = 0;
    if (std::fflush(stdout) != 0)
        error = errno;
    else if (std::ferror(stdout))
        error = -1;
    // With nothing left to write, a descriptor that was never open is no
    // failure.
    else if (close(STDOUT_FILENO) != 0 && errno != EBADF)
        error = errno;
    if (error > 0)
        std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(error));
    else if (error < 0)
        std::fprintf(stderr, "%s: write error\n", program);
    return error == 0;
}

#endif
