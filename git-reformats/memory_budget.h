// SPDX-License-Identifier: MIT
// The bytes that the judging threads may hold at once to compare the two
// sides of files, whatever -j: a file whose sides must be kept waits until
// they fit, and a file larger than the whole budget waits to be compared
// alone. So comparing takes memory bounded by the budget or by the
// largest file, never by the number of threads.
#ifndef REFORMATS_MEMORY_BUDGET_H
#define REFORMATS_MEMORY_BUDGET_H

#include <pthread.h>

#include <cstdint>

namespace reformats {

struct MemoryBudget {
    std::uint64_t limit = 0;
    std::uint64_t held = 0;
    // Reservations are served in the order asked, so that a large one is
    // never passed over for ever by small ones.
    std::uint64_t asked = 0, served = 0;
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t released = PTHREAD_COND_INITIALIZER;
};

// Bytes taken from a budget, given back when it goes.
struct Reservation {
    MemoryBudget *budget = nullptr;
    std::uint64_t bytes = 0;
    Reservation() = default;
    Reservation(const Reservation &) = delete;
    Reservation &operator=(const Reservation &) = delete;
    ~Reservation();
};

// Waits until `bytes` fit in the budget (all of it, where they are more),
// and takes them.
void Reserve(MemoryBudget &budget, std::uint64_t bytes, Reservation &reservation);

} // namespace reformats

#endif
