// SPDX-License-Identifier: MIT
// Two rings of buffers shared by the normalizing thread and, once started,
// the digest thread, under one mutex:
//  - input: pieces are read, in order, into buffer `piecesRead % kInputs`
//    while fewer than kInputs pieces wait or are being normalized. Whichever
//    thread gets there reads, one at a time: the normalizing thread when it
//    has nothing left to normalize, the digest thread when it has nothing to
//    digest, so that reading takes time off the busier of the two;
//  - text: the normalizing thread fills buffer `handedOver % kBuffers` while
//    fewer than kBuffers pieces wait, and the digest thread empties them in
//    the same order.
// A thread that must wait for the other looks out for a while before it
// sleeps (WaitForChange). On one thread the same code reads when asked and
// digests each piece of text as soon as it is handed over, in the one text
// buffer.
#include "digest_pipeline.h"

#include "md5.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace {

constexpr int kInputs = 4;
unsigned char input[kInputs][kReadSize + kInputSlack];
std::size_t inputLength[kInputs];

constexpr int kBuffers = 8;
unsigned char text[kBuffers][kTextCapacity];
std::size_t textLength[kBuffers];

MD5_CTX context;

// How long a thread that waits for the other looks out for its news before
// it goes to sleep.
constexpr std::int64_t kLookOutNanoseconds = 200 * 1000;

// Shared by the two threads, under `mutex`. POSIX threads rather than the
// C++ library's keep the program free of libstdc++, and so small.
pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
// Counts the broadcasts on `changed`: bumped under the mutex, and read
// without it by a thread that looks out for a change.
std::atomic<unsigned> changes{0};
std::uint64_t piecesRead = 0;   // pieces of input read into the ring
std::uint64_t piecesTaken = 0;  // of those, the pieces given back after normalizing
bool reading = false;           // a thread is reading the next piece
bool endOfInput = false;        // a read found the end of the input
int readError = 0;              // errno of a read that failed, or 0
std::uint64_t handedOver = 0;   // pieces of text handed to the digest thread
std::uint64_t digested = 0;     // of those, the pieces that it has digested
bool textEnded = false;         // no piece of text will follow
bool abandoned = false;         // stop without digesting what waits

// Only the normalizing thread uses these.
pthread_t digester;
bool threaded = false;

// Tells the other thread that the shared state has changed. Called with the
// mutex held.
void Announce() {
    changes.fetch_add(1, std::memory_order_relaxed);
    pthread_cond_broadcast(&changed);
}

std::int64_t MonotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000 * 1000 * 1000 + now.tv_nsec;
}

// Waits until the other thread announces a change. Called, and returns,
// with the mutex held. It looks out for the change for a while before it
// sleeps: the other thread's next piece is often ready sooner than a
// sleeping processor wakes up again, above all in a virtual machine.
// Yielding meanwhile leaves the processor to any other program that needs it.
void WaitForChange() {
    const unsigned seen = changes.load(std::memory_order_relaxed);
    pthread_mutex_unlock(&mutex);
    const std::int64_t deadline = MonotonicNanoseconds() + kLookOutNanoseconds;
    while (changes.load(std::memory_order_relaxed) == seen && MonotonicNanoseconds() < deadline)
        sched_yield();
    pthread_mutex_lock(&mutex);
    while (changes.load(std::memory_order_relaxed) == seen)
        pthread_cond_wait(&changed, &mutex);
}

// Reads the next piece into the input ring. Called, and returns, with the
// mutex held; the mutex is let go during the read itself.
void ReadNextPiece() {
    reading = true;
    const int slot = static_cast<int>(piecesRead % kInputs);
    pthread_mutex_unlock(&mutex);
    ssize_t n;
    do {
        n = read(STDIN_FILENO, input[slot], kReadSize);
    } while (n < 0 && errno == EINTR);
    const int error = n < 0 ? errno : 0;
    pthread_mutex_lock(&mutex);
    reading = false;
    if (n > 0) {
        inputLength[slot] = static_cast<std::size_t>(n);
        piecesRead++;
    } else if (n == 0) {
        endOfInput = true;
    } else {
        readError = error;
    }
    Announce();
}

bool MayReadAhead() {
    return !reading && !endOfInput && readError == 0 && piecesRead - piecesTaken < kInputs;
}

void *DigestAndReadAhead(void *) {
    pthread_mutex_lock(&mutex);
    while (!abandoned) {
        if (digested < handedOver) {
            const int slot = static_cast<int>(digested % kBuffers);
            pthread_mutex_unlock(&mutex);
            MD5Update(&context, text[slot], static_cast<std::uint32_t>(textLength[slot]));
            pthread_mutex_lock(&mutex);
            digested++;
            Announce();
        } else if (textEnded) {
            break;
        } else if (MayReadAhead()) {
            ReadNextPiece();
        } else {
            WaitForChange();
        }
    }
    pthread_mutex_unlock(&mutex);
    return nullptr;
}

void StopDigestThread(bool &flag) {
    pthread_mutex_lock(&mutex);
    flag = true;
    Announce();
    pthread_mutex_unlock(&mutex);
    pthread_join(digester, nullptr);
    threaded = false;
}

} // namespace

void StartDigest() {
    MD5Init(&context);
}

long NextInput(const unsigned char *&piece) {
    pthread_mutex_lock(&mutex);
    long length;
    for (;;) {
        if (piecesTaken < piecesRead) {
            const int slot = static_cast<int>(piecesTaken % kInputs);
            piece = input[slot];
            length = static_cast<long>(inputLength[slot]);
            break;
        }
        if (readError != 0) {
            errno = readError;
            length = -1;
            break;
        }
        if (endOfInput) {
            length = 0;
            break;
        }
        if (reading)
            WaitForChange();
        else
            ReadNextPiece();
    }
    pthread_mutex_unlock(&mutex);
    return length;
}

void ReleaseInput() {
    pthread_mutex_lock(&mutex);
    piecesTaken++;
    Announce();
    pthread_mutex_unlock(&mutex);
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
            WaitForChange();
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
    pthread_mutex_lock(&mutex);
    textLength[handedOver % kBuffers] = length;
    handedOver++;
    Announce();
    pthread_mutex_unlock(&mutex);
}

bool StartDigestThread() {
    if (!threaded)
        threaded = pthread_create(&digester, nullptr, DigestAndReadAhead, nullptr) == 0;
    return threaded;
}

void FinishDigest(unsigned char digest[16]) {
    if (threaded)
        StopDigestThread(textEnded);
    MD5Final(digest, &context);
}

void AbandonDigest() {
    if (threaded)
        StopDigestThread(abandoned);
}
