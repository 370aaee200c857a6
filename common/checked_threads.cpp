// SPDX-License-Identifier: MIT
#include "common/checked_threads.h"

#include "common/fail.h"

namespace kit {
namespace {

// Thread calls return their error number instead of setting errno.
void Check(int error, const char *call) {
    if (error != 0)
        Fail(call, error);
}

} // namespace

void Lock(pthread_mutex_t &mutex) { Check(pthread_mutex_lock(&mutex), "pthread_mutex_lock"); }
void Unlock(pthread_mutex_t &mutex) { Check(pthread_mutex_unlock(&mutex), "pthread_mutex_unlock"); }
void Wake(pthread_cond_t &sleeper) { Check(pthread_cond_signal(&sleeper), "pthread_cond_signal"); }
void WakeAll(pthread_cond_t &sleepers) { Check(pthread_cond_broadcast(&sleepers), "pthread_cond_broadcast"); }
// pthread_cond_wait may return without a wake, so a caller must test its condition again after
// each return, as the loop in SleepUntil does.
void Sleep(pthread_cond_t &on, pthread_mutex_t &mutex) { Check(pthread_cond_wait(&on, &mutex), "pthread_cond_wait"); }

bool StartThread(pthread_t &thread, void *(*run)(void *), void *argument) {
    // The result bypasses Check, so that a refusal reaches the caller instead of ending the run.
    // Null attributes make the thread joinable: its resources are held until Join takes it.
    return pthread_create(&thread, nullptr, run, argument) == 0;
}

void Join(pthread_t thread) { Check(pthread_join(thread, nullptr), "pthread_join"); }

} // namespace kit
