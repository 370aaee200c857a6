// SPDX-License-Identifier: MIT
// One ring of text buffers between the thread that normalizes and hands
// text over, which fills buffer `handedOver % kPipelineBuffers` while fewer
// than kPipelineBuffers pieces wait, and the digest thread, which empties
// them in the same order; one mutex, and a condition variable for each
// thread to sleep on. On one thread the same calls digest each piece as
// soon as it is handed over, in the one text buffer.
//
// Every thread call is checked (checked_threads.h): a failed lock or wait
// must never turn into a hang or a wrong fingerprint.
#include "codeprint/digest_pipeline.h"

#include "common/checked_threads.h"
#include "common/fail.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

namespace codeprint {
namespace {

// How long a thread that waits for the other looks out for its news before
// it goes to sleep (see WaitUntil).
constexpr std::int64_t kLookOutNanoseconds = 200 * 1000;

std::int64_t MonotonicNanoseconds() {
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        kit::Fail("clock_gettime", errno);
    return std::int64_t{now.tv_sec} * 1000 * 1000 * 1000 + now.tv_nsec;
}

unsigned ChangesSoFar(const DigestPipeline &p) { return p.changes.load(std::memory_order_relaxed); }

// Lets go of the mutex, and returns the count of changes as it was while
// the mutex was held: a change announced once it is let go then counts as
// news, so that a thread that waits for news cannot sleep through the last
// one. Read after the unlock, that change could be taken for old.
unsigned UnlockNotingChanges(DigestPipeline &p) {
    const unsigned seen = ChangesSoFar(p);
    kit::Unlock(p.mutex);
    return seen;
}

// Looks out, for a while, for a change after the `seen` one. The other
// thread's next change often comes sooner than a sleeping processor wakes
// up again, above all in a virtual machine; yielding meanwhile leaves the
// processor to any other program that needs it.
void LookOut(const DigestPipeline &p, unsigned seen) {
    const std::int64_t deadline = MonotonicNanoseconds() + kLookOutNanoseconds;
    while (ChangesSoFar(p) == seen && MonotonicNanoseconds() < deadline)
        sched_yield();
}

// Waits until `ready()` holds, sleeping on `sleepOn`. Called, and returns,
// with the mutex held; ready() reads the shared state under it. The other
// thread changes that state only through ChangeAndAnnounce, which wakes the
// thread that sleeps on the condition variable of the change once the
// change makes what it waits for hold: the kit's one way to wait
// (kit::SleepUntil), after a look-out for news.
template <typename Ready> void WaitUntil(DigestPipeline &p, pthread_cond_t &sleepOn, Ready ready) {
    while (!ready()) {
        const unsigned seen = UnlockNotingChanges(p);
        LookOut(p, seen);
        kit::Lock(p.mutex);
        kit::SleepUntil(sleepOn, p.mutex, [&] { return ChangesSoFar(p) != seen; });
    }
}

// Makes one change of the shared state and, when `worthWaking()` holds
// after it, wakes the thread that sleeps on `wakeUp` for it, under the
// mutex, as pigz's twist() does: every change below goes through here, so
// none can be made without the wake-up that its waiter needs. The count of
// changes is bumped under the mutex too, before it is let go: a waiter that
// the wake-up reaches then always finds it new.
template <typename Change, typename WorthWaking>
void ChangeAndAnnounce(DigestPipeline &p, pthread_cond_t &wakeUp, Change change, WorthWaking worthWaking) {
    kit::Lock(p.mutex);
    change();
    p.changes.fetch_add(1, std::memory_order_relaxed);
    if (worthWaking())
        kit::Wake(wakeUp);
    kit::Unlock(p.mutex);
}

bool Always() { return true; }

void HandOver(DigestPipeline &p, std::size_t length) {
    ChangeAndAnnounce(
        p, p.textWaits,
        [&] {
            p.textLength[p.handedOver % kPipelineBuffers] = length;
            p.handedOver++;
        },
        Always);
}

// The handing thread waits only with every buffer full, until half of them
// are free (WaitForTextBuffer): woken only then, it sleeps once for several
// buffers rather than once for each.
void MarkDigested(DigestPipeline &p) {
    ChangeAndAnnounce(
        p, p.bufferFreed, [&] { p.digested++; }, [&] { return p.handedOver - p.digested == kPipelineBuffers / 2; });
}

void EndText(DigestPipeline &p) {
    ChangeAndAnnounce(
        p, p.textWaits, [&] { p.textEnded = true; }, Always);
}

// The buffer of the next piece to digest, once one is handed over; null
// once the text has ended and every piece is digested.
const unsigned char *NextPiece(DigestPipeline &p, std::size_t &length) {
    kit::Lock(p.mutex);
    WaitUntil(p, p.textWaits, [&] { return p.digested != p.handedOver || p.textEnded; });
    const unsigned char *piece = nullptr;
    if (p.digested != p.handedOver) {
        piece = p.text[p.digested % kPipelineBuffers];
        length = p.textLength[p.digested % kPipelineBuffers];
    }
    kit::Unlock(p.mutex);
    return piece;
}

// A buffer is free for the handing thread again only once its piece is
// digested: it is marked so after MD5Update, never before.
void *DigestWhatIsHandedOver(void *pipeline) {
    DigestPipeline &p = *static_cast<DigestPipeline *>(pipeline);
    std::size_t length;
    while (const unsigned char *piece = NextPiece(p, length)) {
        MD5Update(&p.context, piece, static_cast<std::uint32_t>(length));
        MarkDigested(p);
    }
    return nullptr;
}

} // namespace

void StartDigest(DigestPipeline &p) {
    MD5Init(&p.context);
    p.handedOver = p.digested = 0;
    p.textEnded = false;
}

unsigned char *WaitForTextBuffer(DigestPipeline &p) {
    if (!p.threaded)
        return p.text[0];
    kit::Lock(p.mutex);
    // With every buffer waiting, wait until half of them are free: a
    // digest slower than the normalizing then wakes this thread once for
    // several buffers, not for each (MarkDigested).
    if (p.handedOver - p.digested == kPipelineBuffers)
        WaitUntil(p, p.bufferFreed, [&] { return p.handedOver - p.digested <= kPipelineBuffers / 2; });
    unsigned char *buffer = p.text[p.handedOver % kPipelineBuffers];
    kit::Unlock(p.mutex);
    return buffer;
}

void DigestText(DigestPipeline &p, std::size_t length) {
    if (!p.threaded) {
        MD5Update(&p.context, p.text[0], static_cast<std::uint32_t>(length));
        return;
    }
    HandOver(p, length);
}

bool StartDigestThread(DigestPipeline &p) {
    if (!p.threaded)
        p.threaded = kit::StartThread(p.digester, DigestWhatIsHandedOver, &p);
    return p.threaded;
}

void FinishDigest(DigestPipeline &p, unsigned char digest[16]) {
    if (p.threaded) {
        EndText(p);
        kit::Join(p.digester);
        p.threaded = false;
    }
    MD5Final(digest, &p.context);
}

} // namespace codeprint
