// SPDX-License-Identifier: MIT
// Standard output in whole lines: each write holds whole lines only, and
// no more than PIPE_BUF bytes where the lines fit, so that the lines of
// several runs that write to one pipe at once (xargs -P) never mix, as the
// system writes that much to a pipe at one go. A line longer than that is
// written by itself. Used by one thread at a time; a write that fails ends
// the run with "<program>: write error: <reason>".
#ifndef KIT_LINE_OUTPUT_H
#define KIT_LINE_OUTPUT_H

#include <limits.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

// The lines not yet written; one for the run, made by main.
struct LineOutput {
    std::size_t length = 0;
    char pending[PIPE_BUF];
};

// Adds one whole line, its end included.
void WriteLine(LineOutput &output, std::string_view line);

// Writes bytes that are no lines (normalized text) after the lines so far.
void WriteBytes(LineOutput &output, const unsigned char *bytes, std::size_t n);

// Writes what the lines so far left in the buffer.
void FlushOutput(LineOutput &output);

// Says "<program>: <message>" on standard error, after what standard
// output holds so far, so that the two keep their order on a terminal.
void Complain(LineOutput &output, std::string_view message);

// The same where nothing can wait on standard output yet (the command
// line).
void Tell(std::string_view message);

} // namespace kit

#endif
