// SPDX-License-Identifier: MIT
// The pipeline around the normalizer: the input read in pieces on the way
// in, the MD5 digest of the normalized text on the way out. Both run on this
// thread or, once StartDigestThread has succeeded, partly on a second one:
// the digest moves there, and that thread also reads input ahead while it
// has nothing to digest. Pieces pass through small rings of buffers, so
// memory stays the same for any input.
//
// The caller calls StartDigest, then for each piece of input from NextInput
// writes its normalized text at TextBuffer(), hands it over with DigestText
// and gives the input back with ReleaseInput; FinishDigest ends the digest.
#ifndef CODEPRINT_DIGEST_PIPELINE_H
#define CODEPRINT_DIGEST_PIPELINE_H

#include "normalize.h"

#include <cstddef>

// The most input in one piece; kInputSlack bytes past it are readable.
constexpr std::size_t kReadSize = 64 * 1024;
constexpr std::size_t kTextCapacity = NormalizedCapacity(kReadSize);

// Starts the digest of a new text, on this thread.
void StartDigest();

// Sets `piece` to the next piece of standard input and returns its length:
// 0 at the end of the input, -1 with errno set when it cannot be read.
long NextInput(const unsigned char *&piece);

// Gives back the piece that NextInput returned last.
void ReleaseInput();

// Where the next piece of text is to be written: kTextCapacity bytes. With
// a second thread, waits until a buffer is free.
unsigned char *TextBuffer();

// Hands over the `length` bytes written at the last TextBuffer().
void DigestText(std::size_t length);

// Moves the digest, and reading ahead, to a second thread from now on.
// Returns false, and all stays on this thread, when no thread could start.
bool StartDigestThread();

// Waits for every piece to be digested and writes the digest.
void FinishDigest(unsigned char digest[16]);

// Stops the second thread, if any, without finishing the digest: for when
// the input cannot be read to its end.
void AbandonDigest();

#endif
