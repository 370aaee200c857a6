// SPDX-License-Identifier: MIT
// The hand-over of normalized text to MD5. On one thread a piece is digested
// as soon as it is handed over, in the one buffer. With the digest thread,
// pieces go round a ring of kBuffers buffers: the normalizing thread fills
// buffer `handedOver % kBuffers` while fewer than kBuffers pieces wait, and
// the digest thread empties them in the same order.
#include "digest_pipeline.h"

#include "md5.h"

#include <pthread.h>

#include <cstdint>

namespace {

constexpr int kBuffers = 8;
unsigned char text[kBuffers][kTextCapacity];
std::size_t textLength[kBuffers];

MD5_CTX context;

// Shared by the two threads, under `mutex`. POSIX threads rather than the
// C++ library's keep the program free of libstdc++, and so small.
pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
std::uint64_t handedOver = 0;  // pieces handed to the digest thread
std::uint64_t digested = 0;    // of those, the pieces that it has digested
bool inputEnded = false;       // no piece will follow
bool abandoned = false;        // stop without digesting what waits

// Only the normalizing thread uses these.
pthread_t digester;
bool threaded = false;

void *DigestHandedOverPieces(void *) {
    pthread_mutex_lock(&mutex);
    for (;;) {
        while (!(digested < handedOver || inputEnded || abandoned))
            pthread_cond_wait(&changed, &mutex);
        if (abandoned || digested == handedOver)
            break;
        const int slot = static_cast<int>(digested % kBuffers);
        pthread_mutex_unlock(&mutex);
        MD5Update(&context, text[slot], static_cast<std::uint32_t>(textLength[slot]));
        pthread_mutex_lock(&mutex);
        digested++;
        pthread_cond_broadcast(&changed);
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
        threaded = pthread_create(&digester, nullptr, DigestHandedOverPieces, nullptr) == 0;
    return threaded;
}

void FinishDigest(unsigned char digest[16]) {
    if (threaded)
        StopDigestThread(inputEnded);
    MD5Final(digest, &context);
}

void AbandonDigest() {
    if (threaded)
        StopDigestThread(abandoned);
}
