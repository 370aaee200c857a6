// SPDX-License-Identifier: MIT
// codeprint: prints the MD5 fingerprint of a C-like source text read on
// standard input, after normalizing it so that comments, the layout of white
// space and line continuations do not change the fingerprint.
//
// Past the first read, and where it may run on two processors, it digests on
// a second thread, which also reads ahead when it has nothing to digest,
// while this one normalizes.
#include "close_stdout.h"
#include "digest_pipeline.h"
#include "normalize.h"

#include <sched.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char *programName = "codeprint";

[[noreturn]] void Fail(const char *what, int error) {
    std::fprintf(stderr, "%s: %s: %s\n", programName, what, std::strerror(error));
    std::exit(EXIT_FAILURE);
}

// The next piece of the input, or 0 at its end. A read error is no end of
// input: a fingerprint of part of the text would be taken for the
// fingerprint of the whole.
std::size_t NextPiece(const unsigned char *&piece) {
    const long n = NextInput(piece);
    if (n < 0) {
        const int error = errno;
        AbandonDigest();
        Fail("read error", error);
    }
    return static_cast<std::size_t>(n);
}

bool MayRunOnTwoProcessors() {
    cpu_set_t processors;
    return sched_getaffinity(0, sizeof processors, &processors) == 0 && CPU_COUNT(&processors) >= 2;
}

void NormalizeAndDigest(int &state, const unsigned char *piece, std::size_t n) {
    unsigned char *text = TextBuffer();
    DigestText(static_cast<std::size_t>(Normalize(state, piece, n, text) - text));
    ReleaseInput();
}

} // namespace

int main() {
    int state = InCode;
    StartDigest();
    const unsigned char *piece;
    std::size_t n = NextPiece(piece);
    if (n > 0) {
        NormalizeAndDigest(state, piece, n);
        n = NextPiece(piece);
        // A small input ends with its first read and never starts a thread.
        if (n > 0 && MayRunOnTwoProcessors())
            StartDigestThread();
    }
    for (; n > 0; n = NextPiece(piece))
        NormalizeAndDigest(state, piece, n);

    unsigned char *text = TextBuffer();
    DigestText(static_cast<std::size_t>(FinishNormalizing(state, text) - text));
    unsigned char digest[16];
    FinishDigest(digest);

    for (unsigned char byte : digest)
        std::printf("%02x", byte);
    std::putchar('\n');
    if (const int error = CloseStdout())
        Fail("write error", error);
    return 0;
}
