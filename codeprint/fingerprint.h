// SPDX-License-Identifier: MIT
// The fingerprint of one input: read to its end in pieces, each normalized
// (normalize.h) and digested (digest_pipeline.h), the digest moving to a
// second thread where the caller says that it pays.
#ifndef CODEPRINT_FINGERPRINT_H
#define CODEPRINT_FINGERPRINT_H

#include "codeprint/digest_pipeline.h"
#include "codeprint/normalize.h"

#include <cstddef>
#include <cstdint>

namespace codeprint {

// The most input read at once.
constexpr std::size_t kReadSize = 64 * 1024;
static_assert(NormalizedCapacity(kReadSize) <= kTextCapacity, "a read's text fits a text buffer");

// What a thread needs to fingerprint inputs, one after another: made once
// for each such thread, never copied.
struct Fingerprinter {
    unsigned char input[kReadSize + kInputSlack];
    DigestPipeline pipeline;
};

// Below this much input a second thread for the digest would cost more
// than it saves.
constexpr std::uint64_t kSecondThreadThreshold = 128 * 1024;

// Whether the digest is to move to a second thread now that a piece of n
// bytes follows `total` bytes of the input; asked, with `context`, before
// each piece while the digest is on the reading thread.
struct SecondThreadPays {
    bool (*ask)(void *context, std::uint64_t total, std::size_t n);
    void *context;
};

// Reads `fd` to its end and writes the fingerprint of what it read. Returns
// 0, or the error number of a read that failed; the digest is then of part
// of the input only, and must not be taken for the fingerprint. Either way
// the second thread, if one started, has ended, and `fingerprinter` is
// ready for the next input.
int Fingerprint(Fingerprinter &fingerprinter, int fd, SecondThreadPays pays, unsigned char digest[16]);

// A normalizer of another kind, with Normalize's and FinishNormalizing's
// shapes, over a state of its own, whose text for a piece of n bytes fits
// NormalizedCapacity(n).
struct PieceNormalizer {
    unsigned char *(*piece)(void *state, const unsigned char *in, std::size_t n, unsigned char *out);
    unsigned char *(*finish)(void *state, unsigned char *out);
    void *state;
};

// Fingerprint, with the text that `normalizer` makes.
int Fingerprint(Fingerprinter &fingerprinter, int fd, SecondThreadPays pays, PieceNormalizer normalizer,
                unsigned char digest[16]);

} // namespace codeprint

#endif
