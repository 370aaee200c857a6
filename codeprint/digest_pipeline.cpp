// SPDX-License-Identifier: MIT
// One ring of text buffers between the normalizing thread, which fills
// buffer `handedOver % kBuffers` while fewer than kBuffers pieces wait, and
// the digest thread, which empties them in the same order; one mutex, and a
// condition variable for each thread to sleep on. On one thread the same
// calls digest each piece as soon as it is handed over, in the one text
// buffer.
#include "digest_pipeline.h"

#include "md5.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <cstdint>

namespace {

constexpr int kBuffers = 8;
unsigned char text[kBuffers][kTextCapacity];
std::size_t textLength[kBuffers];

MD5_CTX context;

// How long a thread that waits for the other looks out for its news before
// it goes to sleep (see WaitForChange).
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

std::int64_t MonotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000 * 1000 * 1000 + now.tv_nsec;
}

// Waits on `sleepOn` until the other thread announces a change. Called, and
// returns, with the mutex held. It looks out for the change for a while
// before it sleeps: the other thread's next piece is often ready sooner
// than a sleeping processor wakes up again, above all in a virtual machine.
// Yielding meanwhile leaves the processor to any other program that needs
// it. On the 237 MB header corpus, on two cores, plain condition waits took
// 3 to 7% longer (medians of 21 alternating runs, 4 sittings: 0.303 against
// 0.283 s, 0.302/0.285, 0.285/0.275, 0.314/0.313).
void WaitForChange(pthread_cond_t &sleepOn) {
    // Read while the mutex is held: a change announced once it is let go
    // must count as news, or this thread could sleep through the last one.
    // Read after the unlock, it hangs a run only when the other thread
    // announces in that gap of a few instructions and then waits for this
    // one: a test cannot make that happen at will (pausing after each
    // unlock slows the pausing thread so much that it is never the one
    // that waits), so this order is kept by reading, not by a test.
    const unsigned seen = changes.load(std::memory_order_relaxed);
    pthread_mutex_unlock(&mutex);
    const std::int64_t deadline = MonotonicNanoseconds() + kLookOutNanoseconds;
    while (changes.load(std::memory_order_relaxed) == seen && MonotonicNanoseconds() < deadline)
        sched_yield();
    pthread_mutex_lock(&mutex);
    while (changes.load(std::memory_order_relaxed) == seen)
        pthread_cond_wait(&sleepOn, &mutex);
}

// Makes one change of the shared state and wakes the thread that sleeps on
// `wakeUp` for it, under the mutex, as pigz's twist() does: every change
// below goes through here, so none can be made without its wake-up.
template <typename Change>
void ChangeAndAnnounce(pthread_cond_t &wakeUp, Change change) {
    pthread_mutex_lock(&mutex);
    change();
    changes.fetch_add(1, std::memory_order_relaxed);
    pthread_cond_signal(&wakeUp);
    pthread_mutex_unlock(&mutex);
}

void HandOver(std::size_t length) {
    ChangeAndAnnounce(textWaits, [&] {
        textLength[handedOver % kBuffers] = length;
        handedOver++;
    });
}

void MarkDigested() {
    ChangeAndAnnounce(bufferFreed, [] { digested++; });
}

void EndText() {
    ChangeAndAnnounce(textWaits, [] { textEnded = true; });
}

// The buffer of the next piece to digest, once one is handed over; null
// once the text has ended and every piece is digested.
const unsigned char *NextPiece(std::size_t &length) {
    pthread_mutex_lock(&mutex);
    while (digested == handedOver && !textEnded)
        WaitForChange(textWaits);
    const unsigned char *piece = nullptr;
    if (digested != handedOver) {
        piece = text[digested % kBuffers];
        length = textLength[digested % kBuffers];
    }
    pthread_mutex_unlock(&mutex);
    return piece;
}

void *DigestWhatIsHandedOver(void *) {
    std::size_t length;
    while (const unsigned char *piece = NextPiece(length)) {
        MD5Update(&context, piece, static_cast<std::uint32_t>(length));
        MarkDigested();
    }
    return nullptr;
}

} // namespace

void StartDigest() {
    MD5Init(&context);
}

unsigned char *TextBuffer() {
    if (!threaded)
        return text[0];
    pthread_mutex_lock(&mutex);
    // With every buffer waiting, wait until half of them are free: a
    // digest slower than the normalizing then wakes this thread once for
    // several buffers, not for each.
    if (handedOver - digested == kBuffers) {
        while (handedOver - digested > kBuffers / 2)
            WaitForChange(bufferFreed);
    }
    unsigned char *buffer = text[handedOver % kBuffers];
    pthread_mutex_unlock(&mutex);
    return buffer;
}

void DigestText(std::size_t length) {
    if (!threaded) {
        MD5Update(&context, text[0], static_cast<std::uint32_t>(length));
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
        pthread_join(digester, nullptr);
        threaded = false;
    }
    MD5Final(digest, &context);
}
