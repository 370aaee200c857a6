// SPDX-License-Identifier: MIT
// Descriptors as a budget. The soft limit on open files, less the
// descriptors open now (common/descriptors.h), is what a run may hold at
// once: a run that held more would see open fail with EMFILE and take it
// for the file's fault.
#ifndef CODEPRINTSUM_DESCRIPTORS_H
#define CODEPRINTSUM_DESCRIPTORS_H

#include <atomic>

namespace codeprintsum {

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
