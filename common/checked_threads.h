// SPDX-License-Identifier: MIT
// POSIX thread calls that cannot fail in silence: as in pigz's yarn, a call
// that fails ends the run with a message naming it (kit::Fail), so that a
// failed lock or wait never turns into a hang or a wrong result. POSIX
// threads rather than the C++ library's keep a program that needs no more
// of libstdc++ free of it, and so small.
#ifndef KIT_CHECKED_THREADS_H
#define KIT_CHECKED_THREADS_H

#include <pthread.h>

namespace kit {

void Lock(pthread_mutex_t &mutex);
void Unlock(pthread_mutex_t &mutex);

// Wakes one thread that sleeps on `sleeper`, or every one.
void Wake(pthread_cond_t &sleeper);
void WakeAll(pthread_cond_t &sleepers);

// Lets go of `mutex`, sleeps on `on` until woken, and takes `mutex` again.
void Sleep(pthread_cond_t &on, pthread_mutex_t &mutex);

// Sleeps on `on`, with `mutex` held, until `ready()` holds. The kit's one
// way to wait: whatever changes what `ready` reads does so under the mutex
// and wakes `on` before letting it go, so that no wait sleeps through the
// change that ends it.
template <typename Ready> void SleepUntil(pthread_cond_t &on, pthread_mutex_t &mutex, Ready ready) {
    while (!ready())
        Sleep(on, mutex);
}

// Starts a thread; false, with nothing started, when the system has none
// to give, which a caller may take in its stride.
bool StartThread(pthread_t &thread, void *(*run)(void *), void *argument);

// Waits for a thread to end.
void Join(pthread_t thread);

} // namespace kit

#endif
