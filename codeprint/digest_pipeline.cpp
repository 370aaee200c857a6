// SPDX-License-Identifier: MIT
// The hand-over of normalized text to MD5. On one thread a piece is digested
// as soon as it is handed over, in the one buffer. With the digest thread,
// pieces go round a ring of kBuffers buffers: the normalizing thread fills
// buffer `handedOver % kBuffers` once fewer than kBuffers pieces wait, and
// the digest thread empties them in the same order.
#include "digest_pipeline.h"

#include "md5.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

constexpr int kBuffers = 4;
unsigned char text[kBuffers][kTextCapacity];
std::size_t textLength[kBuffers];

MD5_CTX context;
bool contextStarted = false;

// Shared by the two threads, under `mutex`.
std::mutex mutex;
std::condition_variable changed;
std::uint64_t handedOver = 0;  // pieces handed to the digest thread
std::uint64_t digested = 0;    // of those, the pieces that it has digested
bool inputEnded = false;       // no piece will follow
bool abandoned = false;        // stop without digesting what waits

// Only the normalizing thread uses these.
std::thread digester;
bool threaded = false;

void StartContext() {
    if (!contextStarted) {
        MD5Init(&context);
        contextStarted = true;
    }
}

void DigestHandedOverPieces() {
    std::unique_lock<std::mutex> hold(mutex);
    for (;;) {
        changed.wait(hold, [] { return digested < handedOver || inputEnded || abandoned; });
        if (abandoned || digested == handedOver)
            return;
        const int slot = static_cast<int>(digested % kBuffers);
        hold.unlock();
        MD5Update(&context, text[slot], static_cast<std::uint32_t>(textLength[slot]));
        hold.lock();
        digested++;
        changed.notify_all();
    }
}

void StopDigestThread(bool &flag) {
    {
        const std::lock_guard<std::mutex> hold(mutex);
        flag = true;
    }
    changed.notify_all();
    digester.join();
    threaded = false;
}

} // namespace

unsigned char *TextBuffer() {
    StartContext();
    if (!threaded)
        return text[0];
    std::unique_lock<std::mutex> hold(mutex);
    changed.wait(hold, [] { return handedOver - digested < kBuffers; });
    return text[handedOver % kBuffers];
}

void DigestText(std::size_t length) {
    if (!threaded) {
        MD5Update(&context, text[0], static_cast<std::uint32_t>(length));
        return;
    }
    {
        const std::lock_guard<std::mutex> hold(mutex);
        textLength[handedOver % kBuffers] = length;
        handedOver++;
    }
    changed.notify_all();
}

bool StartDigestThread() {
    StartContext();
    if (threaded)
        return true;
    try {
        digester = std::thread(DigestHandedOverPieces);
    } catch (const std::system_error &) {
        return false;
    }
    threaded = true;
    return true;
}

void FinishDigest(unsigned char digest[16]) {
    StartContext();
    if (threaded)
        StopDigestThread(inputEnded);
    MD5Final(digest, &context);
}

void AbandonDigest() {
    if (threaded)
        StopDigestThread(abandoned);
}
