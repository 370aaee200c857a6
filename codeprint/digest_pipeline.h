// SPDX-License-Identifier: MIT
// The MD5 digest of the normalized text, taken on this thread or, once
// StartDigestThread has succeeded, on a second one, while this thread goes
// on reading and normalizing. Text passes to that thread through a small
// ring of buffers, so memory stays the same for any input.
//
// The caller calls StartDigest, then for each piece of text writes it into
// the buffer that WaitForTextBuffer() returns and hands it over with
// DigestText; FinishDigest ends the digest. A thread call that fails ends
// the run with a message (fail.h).
#ifndef CODEPRINT_DIGEST_PIPELINE_H
#define CODEPRINT_DIGEST_PIPELINE_H

#include <cstddef>

// The most text that one piece may hold: the normalized text of a 64 KiB
// read (main.cpp checks that its reads fit).
constexpr std::size_t kTextCapacity = 128 * 1024 + 64;

// Starts the digest of a new text, on this thread.
void StartDigest();

// The buffer for the next piece of text, kTextCapacity bytes. With a second
// thread, waits until one is free.
unsigned char *WaitForTextBuffer();

// Hands over the `length` bytes written into the last buffer.
void DigestText(std::size_t length);

// Moves the digest to a second thread from now on. Returns false, and the
// digest stays on this thread, when no thread could start.
bool StartDigestThread();

// Waits for every piece to be digested and writes the digest.
void FinishDigest(unsigned char digest[16]);

#endif
