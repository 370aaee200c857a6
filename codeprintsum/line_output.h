// SPDX-License-Identifier: MIT
// Standard output in whole lines: each write holds whole lines only, and
// no more than PIPE_BUF bytes where the lines fit, so that the lines of
// several runs that write to one pipe at once (xargs -P) never mix, as the
// system writes that much to a pipe at one go. A line longer than that is
// written by itself. Used by one thread at a time; a write that fails ends
// the run with "<program>: write error: <reason>".
#ifndef CODEPRINTSUM_LINE_OUTPUT_H
#define CODEPRINTSUM_LINE_OUTPUT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace codeprintsum {

// Adds one whole line, its end included.
void WriteLine(std::string_view line);

// Writes bytes that are no lines (normalized text) after the lines so far.
void WriteBytes(const unsigned char *bytes, std::size_t n);

// Writes what the lines so far left in the buffer.
void FlushOutput();

// Whether lines wait in the buffer.
bool OutputPending();

// Says "<program>: <message>" on standard error, after what standard
// output holds so far, so that the two keep their order on a terminal.
void Complain(std::string_view message);

} // namespace codeprintsum

#endif
