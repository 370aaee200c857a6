// SPDX-License-Identifier: MIT
// The last check of a program that writes its results to standard output,
// in the way of gnulib's close_stdout: compiled into each program, which
// otherwise share nothing.
#ifndef KIT_CLOSE_STDOUT_H
#define KIT_CLOSE_STDOUT_H

#include <unistd.h>

#include <cerrno>
#include <cstdio>

// Whether everything written to standard output got there. A write can
// fail when stdio flushes what it still holds; or earlier, when a
// line-buffered stream (a terminal, `stdbuf -oL`) wrote a line end, which
// only the stream's error flag remembers; or at the close of the
// descriptor, where some file systems report it. Returns 0, or the errno of
// the call that failed. Nothing may be written to standard output after it.
inline int CloseStdout() {
    // Left by the write that set the error flag, if one did: no call since
    // has failed.
    const int earlier = errno;
    if (std::fflush(stdout) != 0)
        return errno;
    if (std::ferror(stdout))
        return earlier != 0 ? earlier : EIO;
    // With nothing left to write, a descriptor that was never open is no
    // failure.
    if (close(STDOUT_FILENO) != 0 && errno != EBADF)
        return errno;
    return 0;
}

#endif
