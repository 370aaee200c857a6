// SPDX-License-Identifier: MIT
// The MD5 digest of the normalized text, taken on this thread or, once
// StartDigestThread has succeeded, on a second one, while this thread goes
// on reading and normalizing. Text passes to that thread through a small
// ring of buffers, so memory stays the same for any input.
//
// The caller calls StartDigest, then for each piece of text writes it at
// TextBuffer() and hands it over with DigestText; FinishDigest ends the
// digest. A run that fails part-way simply exits: see main.cpp.
#ifndef CODEPRINT_DIGEST_PIPELINE_H
#define CODEPRINT_DIGEST_PIPELINE_H

#include "normalize.h"

#include <cstddef>

// The most input in one piece; kInputSlack bytes past it are readable.
constexpr std::size_t kReadSize = 64 * 1024;
constexpr std::size_t kTextCapacity = NormalizedCapacity(kReadSize);

// Starts the digest of a new text, on this thread.
void StartDigest();

// Where the next piece of text is to be written: kTextCapacity bytes. With
// a second thread, waits until a buffer is free.
unsigned char *TextBuffer();

// Hands over the `length` bytes written at the last TextBuffer().
void DigestText(std::size_t length);

// Moves the digest to a second thread from now on. Returns false, and the
// digest stays on this thread, when no thread could start.
bool StartDigestThread();

// Waits for every piece to be digested and writes the digest.
void FinishDigest(unsigned char digest[16]);

#endif
