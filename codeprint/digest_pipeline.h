// SPDX-License-Identifier: MIT
// The MD5 digest of a normalized text, taken on the thread that hands the
// text over or, once StartDigestThread has succeeded, on a second one,
// while the first goes on reading and normalizing. Text passes to that
// thread through a small ring of buffers, so memory stays the same for any
// input.
//
// A caller calls StartDigest, then for each piece of text writes it into
// the buffer that WaitForTextBuffer returns and hands it over with
// DigestText; FinishDigest ends the digest, and the pipeline may start
// another. A thread call that fails ends the run with a message (fail.h).
#ifndef CODEPRINT_DIGEST_PIPELINE_H
#define CODEPRINT_DIGEST_PIPELINE_H

#include "codeprint/md5.h"

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace codeprint {

// The most text that one piece may hold: the normalized text of a 64 KiB
// read, of either kind that codeprintsum makes (fingerprint.h and
// codeprintsum/normalization.h check that their reads fit).
constexpr std::size_t kTextCapacity = 128 * 1024 + 512;
constexpr int kPipelineBuffers = 8;

// One pipeline's state, about a mebibyte, most of it text buffers that are
// touched only once a second thread digests: made once for each thread
// that fingerprints, never copied.
struct DigestPipeline {
    DigestPipeline() = default;
    DigestPipeline(const DigestPipeline &) = delete;
    DigestPipeline &operator=(const DigestPipeline &) = delete;

    MD5_CTX context{};
    // Only the thread that hands text over uses these.
    pthread_t digester{};
    bool threaded = false;
    // Shared by the two threads, under `mutex`.
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t textWaits = PTHREAD_COND_INITIALIZER;   // the digest thread sleeps here
    pthread_cond_t bufferFreed = PTHREAD_COND_INITIALIZER; // the handing thread sleeps here
    // Counts the changes announced: bumped under the mutex, and read
    // without it by a thread that looks out for a change.
    std::atomic<unsigned> changes{0};
    std::uint64_t handedOver = 0; // pieces of text handed to the digest thread
    std::uint64_t digested = 0;   // of those, the pieces that it has digested
    bool textEnded = false;       // no piece of text will follow
    std::size_t textLength[kPipelineBuffers] = {};
    unsigned char text[kPipelineBuffers][kTextCapacity];
};

// Starts the digest of a new text, on this thread.
void StartDigest(DigestPipeline &pipeline);

// The buffer for the next piece of text, kTextCapacity bytes. With a second
// thread, waits until one is free.
unsigned char *WaitForTextBuffer(DigestPipeline &pipeline);

// Hands over the `length` bytes written into the last buffer.
void DigestText(DigestPipeline &pipeline, std::size_t length);

// Moves the digest to a second thread from now on. Returns false, and the
// digest stays on this thread, when no thread could start.
bool StartDigestThread(DigestPipeline &pipeline);

// Waits for every piece to be digested and writes the digest; the second
// thread, if any, has ended.
void FinishDigest(DigestPipeline &pipeline, unsigned char digest[16]);

} // namespace codeprint

#endif
