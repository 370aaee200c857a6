// SPDX-License-Identifier: MIT
// Descriptors as a budget. The soft limit on open files, less the
// descriptors open now, is what a run may hold at once: a run that held
// more would see open fail with EMFILE and take it for the file's fault.
// The standard streams are kept open from the start, so that no file that
// the program opens ever takes the number of one.
#ifndef CODEPRINTSUM_DESCRIPTORS_H
#define CODEPRINTSUM_DESCRIPTORS_H

#include <atomic>

namespace codeprintsum {

// Puts /dev/null on each standard descriptor that is closed, opened the
// wrong way round (standard input for writing, the outputs for reading),
// as gnulib's stdopen does: a read of standard input or a write of
// standard output then fails with EBADF, as it would with the descriptor
// closed, and no file opened later can stand in for it. Ends the run where
// /dev/null cannot be opened.
void KeepStandardStreamsOpen();

// How many more descriptors this process may open now: the soft limit
// less those open.
int DescriptorsFree();

// The descriptors that files waiting in MD5 lanes may hold, shared by the
// threads: a file that would wait in a lane with none to spare is read
// whole instead.
struct LaneDescriptors {
    std::atomic<int> spare{0};
};

// Takes one for a file that is to wait in a lane; false when none is left.
bool TakeLaneDescriptor(LaneDescriptors &budget);
void GiveBackLaneDescriptor(LaneDescriptors &budget);

} // namespace codeprintsum

#endif
