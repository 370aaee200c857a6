// SPDX-License-Identifier: MIT
#include "memory_budget.h"

#include "common/checked_threads.h"

namespace reformats {

void Reserve(MemoryBudget &b, std::uint64_t bytes, Reservation &reservation) {
    kit::Lock(b.mutex);
    const std::uint64_t turn = b.asked++;
    // With limit 100 and held 70, a request for 40 waits, and later turns wait behind it; at held
    // 0 any size passes.
    kit::SleepUntil(b.released, b.mutex,
                    [&] { return turn == b.served && (b.held == 0 || b.held + bytes <= b.limit); });
    b.held += bytes;
    b.served++;
    // The next turn may fit already, but its thread sleeps until served moves.
    kit::WakeAll(b.released);
    kit::Unlock(b.mutex);
    reservation.budget = &b;
    reservation.bytes = bytes;
}

Reservation::~Reservation() {
    if (budget == nullptr)
        return;
    kit::Lock(budget->mutex);
    budget->held -= bytes;
    // Waking just one could rouse a thread whose turn has not come.
    kit::WakeAll(budget->released);
    kit::Unlock(budget->mutex);
}

} // namespace reformats
