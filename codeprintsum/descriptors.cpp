// SPDX-License-Identifier: MIT
#include "descriptors.h"

namespace codeprintsum {

// Takes one by compare-and-swap: a failed exchange reloads `spare`, so threads that race never
// take it below zero.
bool TakeLaneDescriptor(LaneDescriptors &budget) {
    int spare = budget.spare.load();
    while (spare > 0)
        if (budget.spare.compare_exchange_weak(spare, spare - 1))
            return true;
    return false;
}

void GiveBackLaneDescriptor(LaneDescriptors &budget) { budget.spare++; }

} // namespace codeprintsum
