// SPDX-License-Identifier: MIT
// One ring of text buffers between the normalizing thread, which fills
// buffer `handedOver % kBuffers` while fewer than kBuffers pieces wait, and
// the digest thread, which empties them in the same order; one mutex, and a
// condition variable for each thread to sleep on. On one thread the same
// calls digest each piece as soon as it is handed over, in the one text
// buffer.
//
// As in pigz's yarn, every thread call is checked, and one that fails ends
// the run with a message naming it: a failed lock or wait must never turn
// into a hang or a wrong fingerprint.
#include "digest_pipeline.h"

#include "fail.h"
#include "md5.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace {

using codeprint::MD5_CTX;
using kit::Fail;

constexpr int kBuffers = 8;
unsigned char text[kBuffers][kTextCapacity];
std::size_t textLength[kBuffers];

MD5_CTX context;

// How long a thread that waits for the other looks out for its news before
// it goes to sleep (see WaitUntil).
constexpr std::int64_t kLookOutNanoseconds = 200 * 1000;

// Shared by the two threads, under `mutex`. POSIX threads rather than the
// C++ library's keep the program free of libstdc++, and so small.
pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t textWaits = PTHREAD_COND_INITIALIZER;   // the digest thread sleeps here
pthread_cond_t bufferFreed = PTHREAD_COND_INITIALIZER; // the normalizing thread sleeps here
// Counts the changes announced: bumped under the mutex, and read without it
// by a thread that looks out for a change.
std::atomic<unsigned> changes{0};
std::uint64_t handedOver = 0;  // pieces of text handed to the digest thread
std::uint64_t digested = 0;    // of those, the pieces that it has digested
bool textEnded = false;        // no piece of text will follow

// Only the normalizing thread uses these.
pthread_t digester;
bool threaded = false;

// Thread calls return their error number instead of setting errno.
void Check(int error, const char *call) {
    if (error != 0)
        Fail(call, error);
}

void Lock() { Check(pthread_mutex_lock(&mutex), "pthread_mutex_lock"); }
void Unlock() { Check(pthread_mutex_unlock(&mutex), "pthread_mutex_unlock"); }
void Wake(pthread_cond_t &sleeper) { Check(pthread_cond_signal(&sleeper), "pthread_cond_signal"); }
void Sleep(pthread_cond_t &on) { Check(pthread_cond_wait(&on, &mutex), "pthread_cond_wait"); }

std::int64_t MonotonicNanoseconds() {
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        Fail("clock_gettime", errno);
    return std::int64_t{now.tv_sec} * 1000 * 1000 * 1000 + now.tv_nsec;
}

unsigned ChangesSoFar() { return changes.load(std::memory_order_relaxed); }

// Lets go of the mutex, and returns the count of changes as it was while
// the mutex was held: a change announced once it is let go then counts as
// news, so that a thread that waits for news cannot sleep through the last
// one. Read after the unlock, that change could be taken for old.
unsigned UnlockNotingChanges() {
    const unsigned seen = ChangesSoFar();
    Unlock();
    return seen;
}

// Looks out, for a while, for a change after the `seen` one. The other
// thread's next change often comes sooner than a sleeping processor wakes
// up again, above all in a virtual machine; yielding meanwhile leaves the
// processor to any other program that needs it.
void LookOut(unsigned seen) {
    const std::int64_t deadline = MonotonicNanoseconds() + kLookOutNanoseconds;
    while (ChangesSoFar() == seen && MonotonicNanoseconds() < deadline)
        sched_yield();
}

// Waits until `ready()` holds, sleeping on `sleepOn`. Called, and returns,
// with the mutex held; ready() reads the shared state under it. The other
// thread changes that state only through ChangeAndAnnounce, which wakes the
// thread that sleeps on the condition variable of the change once the
// change makes what it waits for hold.
template <typename Ready>
void WaitUntil(pthread_cond_t &sleepOn, Ready ready) {
    while (!ready()) {
        const unsigned seen = UnlockNotingChanges();
        LookOut(seen);
        Lock();
        while (ChangesSoFar() == seen)
            Sleep(sleepOn);
    }
}

// Makes one change of the shared state and, when `worthWaking()` holds
// after it, wakes the thread that sleeps on `wakeUp` for it, under the
// mutex, as pigz's twist() does: every change below goes through here, so
// none can be made without the wake-up that its waiter needs. The count of
// changes is bumped under the mutex too, before it is let go: a waiter that
// the wake-up reaches then always finds it new.
template <typename Change, typename WorthWaking>
void ChangeAndAnnounce(pthread_cond_t &wakeUp, Change change, WorthWaking worthWaking) {
    Lock();
    change();
    changes.fetch_add(1, std::memory_order_relaxed);
    if (worthWaking())
        Wake(wakeUp);
    Unlock();
}

bool Always() { return true; }

// The normalizing thread waits only with every buffer full, until half of
// them are free (WaitForTextBuffer): woken only then, it sleeps once for
// several buffers rather than once for each.
bool HalfTheBuffersFree() { return handedOver - digested == kBuffers / 2; }

void HandOver(std::size_t length) {
    ChangeAndAnnounce(
        textWaits,
        [&] {
            textLength[handedOver % kBuffers] = length;
            handedOver++;
        },
        Always);
}

void MarkDigested() {
    ChangeAndAnnounce(bufferFreed, [] { digested++; }, HalfTheBuffersFree);
}

void EndText() {
    ChangeAndAnnounce(textWaits, [] { textEnded = true; }, Always);
}

// The buffer of the next piece to digest, once one is handed over; null
// once the text has ended and every piece is digested.
const unsigned char *NextPiece(std::size_t &length) {
    Lock();
    WaitUntil(textWaits, [] { return digested != handedOver || textEnded; });
    const unsigned char *piece = nullptr;
    if (digested != handedOver) {
        piece = text[digested % kBuffers];
        length = textLength[digested % kBuffers];
    }
    Unlock();
    return piece;
}

// A buffer is free for the normalizing thread again only once its piece is
// digested: it is marked so after MD5Update, never before.
void *DigestWhatIsHandedOver(void *) {
    std::size_t length;
    while (const unsigned char *piece = NextPiece(length)) {
        codeprint::MD5Update(&context, piece, static_cast<std::uint32_t>(length));
        MarkDigested();
    }
    return nullptr;
}

} // namespace

void StartDigest() {
    codeprint::MD5Init(&context);
}

unsigned char *WaitForTextBuffer() {
    if (!threaded)
        return text[0];
    Lock();
    // With every buffer waiting, wait until half of them are free: a
    // digest slower than the normalizing then wakes this thread once for
    // several buffers, not for each (MarkDigested).
    if (handedOver - digested == kBuffers)
        WaitUntil(bufferFreed, [] { return handedOver - digested <= kBuffers / 2; });
    unsigned char *buffer = text[handedOver % kBuffers];
    Unlock();
    return buffer;
}

void DigestText(std::size_t length) {
    if (!threaded) {
        codeprint::MD5Update(&context, text[0], static_cast<std::uint32_t>(length));
        return;
    }
    HandOver(length);
}

bool StartDigestThread() {
    if (!threaded)
        threaded = pthread_create(&digester, nullptr, DigestWhatIsHandedOver, nullptr) == 0;
    return threaded;
}

void FinishDigest(unsigned char digest[16]) {
    if (threaded) {
        EndText();
        Check(pthread_join(digester, nullptr), "pthread_join");
        threaded = false;
    }
    codeprint::MD5Final(digest, &context);
}
