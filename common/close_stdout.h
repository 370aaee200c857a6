// SPDX-License-Identifier: MIT
// The last check of a program that writes its results to standard output,
// in the way of gnulib's close_stdout.
#ifndef KIT_CLOSE_STDOUT_H
#define KIT_CLOSE_STDOUT_H

namespace kit {

// To be called right after output that may have been written out at once
// (a line end on a line-buffered stream, a flush): if the write failed,
// notes its reason, which only errno tells, and only now. The stream's
// error flag alone remembers the failure, and errno may say something else
// by the end.
void NoteWriteError();

// Whether everything written to standard output got there. A write can
// fail when stdio flushes what it still holds; or earlier, at a line end or
// a flush, which NoteWriteError has noted; or at the close of the
// descriptor, where some file systems report it. When something failed,
// says so on standard error as "<program>: write error: <reason>", and
// nothing may be written to standard output after it.
bool CloseStdout();

} // namespace kit

#endif
