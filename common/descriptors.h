// SPDX-License-Identifier: MIT
// The standard streams kept open, and descriptors counted against the
// process's limit: what a program that opens many files, or runs many
// children over pipes, needs to know before it starts them.
#ifndef KIT_DESCRIPTORS_H
#define KIT_DESCRIPTORS_H

namespace kit {

// Puts /dev/null on each standard descriptor that is closed, opened the
// wrong way round (standard input for writing, the outputs for reading),
// as gnulib's stdopen does: a read of standard input or a write of
// standard output then fails with EBADF, as it would with the descriptor
// closed, and no file or pipe opened later can stand in for it. Ends the
// run where /dev/null cannot be opened.
void KeepStandardStreamsOpen();

// How many more descriptors this process may open now: the soft limit
// less those open.
int DescriptorsFree();

} // namespace kit

#endif
