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
// On one thread the same code reads when asked and digests each piece of
// text as soon as it is handed over, in the one text buffer.
#include "digest_pipeline.h"

#include "md5.h"

#include <pthread.h>
#include <unistd.h>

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

// Shared by the two threads, under `mutex`. POSIX threads rather than the
// C++ library's keep the program free of libstdc++, and so small.
pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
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
    pthread_cond_broadcast(&changed);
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
            pthread_cond_broadcast(&changed);
        } else if (textEnded) {
            break;
        } else if (MayReadAhead()) {
            ReadNextPiece();
        } else {
            pthread_cond_wait(&changed, &mutex);
        }
    }
    pthread_mutex_unlock(&mutex);
    return nullptr;
}

void StopDigestThread(bool &flag) {
    pthread_mutex_lock(&mutex);
    flag = true;
    pthread_cond_broadcast(&changed);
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
            pthread_cond_wait(&changed, &mutex);
        else
            ReadNextPiece();
    }
    pthread_mutex_unlock(&mutex);
    return length;
}

void ReleaseInput() {
    pthread_mutex_lock(&mutex);
    piecesTaken++;
    pthread_cond_broadcast(&changed);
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
            pthread_cond_wait(&changed, &mutex);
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
    pthread_cond_broadcast(&changed);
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
