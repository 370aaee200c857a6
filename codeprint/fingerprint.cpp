// SPDX-License-Identifier: MIT
#include "codeprint/fingerprint.h"

#include "common/read_retrying.h"

#include <cerrno>

namespace codeprint {

namespace {

// Takes one input through a loop of read, normalize and digest; the first overload plugs in the
// standard normalizer through two adapters that cast the untyped state back, the second runs the
// loop for either caller.
unsigned char *NormalizeState(void *state, const unsigned char *in, std::size_t n, unsigned char *out) {
    return Normalize(*static_cast<State *>(state), in, n, out);
}

unsigned char *FinishState(void *state, unsigned char *out) {
    return FinishNormalizing(*static_cast<State *>(state), out);
}

} // namespace

int Fingerprint(Fingerprinter &f, int fd, SecondThreadPays pays, unsigned char digest[16]) {
    State state = InCode;
    return Fingerprint(f, fd, pays, PieceNormalizer{NormalizeState, FinishState, &state}, digest);
}

int Fingerprint(Fingerprinter &f, int fd, SecondThreadPays pays, PieceNormalizer normalizer, unsigned char digest[16]) {
    StartDigest(f.pipeline);
    std::uint64_t total = 0;
    int error = 0;
    for (;;) {
        const ssize_t n = kit::ReadRetrying(fd, f.input, kReadSize);
        if (n <= 0) {
            // Saved at once, since the calls after the loop may overwrite errno.
            error = n < 0 ? errno : 0;
            break;
        }
        const auto piece = static_cast<std::size_t>(n);
        // Asked before `total` grows: with main.cpp's callback and full reads, the second piece
        // (65536 + 65536 = 131072) is the one that may start the thread.
        if (!f.pipeline.threaded && pays.ask(pays.context, total, piece))
            StartDigestThread(f.pipeline);
        total += piece;
        unsigned char *text = WaitForTextBuffer(f.pipeline);
        DigestText(f.pipeline,
                   static_cast<std::size_t>(normalizer.piece(normalizer.state, f.input, piece, text) - text));
    }
    // A failed read comes through here too, so that FinishDigest still closes the digest.
    unsigned char *text = WaitForTextBuffer(f.pipeline);
    DigestText(f.pipeline, static_cast<std::size_t>(normalizer.finish(normalizer.state, text) - text));
    FinishDigest(f.pipeline, digest);
    return error;
}

} // namespace codeprint
