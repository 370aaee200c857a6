// SPDX-License-Identifier: MIT
// The MD5 digest of the normalized text, taken on this thread or, once
// StartDigestThread has succeeded, on a second one: the text then passes
// through a small pool of buffers, so that normalizing the next piece
// overlaps digesting the last while memory stays the same for any input.
//
// After StartDigest, the caller writes each piece of normalized text at
// TextBuffer() and hands it over with DigestText; the digest takes the
// pieces in that order. FinishDigest ends it.
#ifndef CODEPRINT_DIGEST_PIPELINE_H
#define CODEPRINT_DIGEST_PIPELINE_H

#include "normalize.h"

#include <cstddef>

// The most input that one piece of normalized text may come from.
constexpr std::size_t kReadSize = 64 * 1024;
constexpr std::size_t kTextCapacity = NormalizedCapacity(kReadSize);

// Starts the digest of a new text, on this thread.
void StartDigest();

// Where the next piece is to be written: kTextCapacity bytes. With a second
// thread, waits until a buffer is free.
unsigned char *TextBuffer();

// Hands over the `length` bytes written at the last TextBuffer().
void DigestText(std::size_t length);

// Moves the digest to a second thread from the next piece on. Returns false,
// and the digest stays on this thread, when no thread could be started.
bool StartDigestThread();

// Waits for every piece to be digested and writes the digest.
void FinishDigest(unsigned char digest[16]);

// Stops the second thread, if any, without finishing the digest: for when
// the input cannot be read to its end.
void AbandonDigest();

#endif
