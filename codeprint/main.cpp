// SPDX-License-Identifier: MIT
// codeprint: prints the MD5 fingerprint of a C-like source text read on
// standard input, after normalizing it so that comments, the layout of white
// space and line continuations do not change the fingerprint.
//
// Past the first read, and where it may run on two processors, it digests on
// a second thread while this one reads and normalizes.
#include "digest_pipeline.h"
#include "normalize.h"

#include <sched.h>
#include <unistd.h>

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

// Reads what is there, up to `size` bytes; 0 at the end of the input. A
// read error is no end of input: a fingerprint of part of the text would
// be taken for the fingerprint of the whole.
std::size_t ReadInput(unsigned char *buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR) {
            const int error = errno;
            AbandonDigest();
            Fail("read error", error);
        }
    }
}

bool MayRunOnTwoProcessors() {
    cpu_set_t processors;
    return sched_getaffinity(0, sizeof processors, &processors) == 0 && CPU_COUNT(&processors) >= 2;
}

unsigned char input[kReadSize + kInputSlack];

void NormalizeAndDigest(int &state, std::size_t n) {
    unsigned char *text = TextBuffer();
    DigestText(static_cast<std::size_t>(Normalize(state, input, n, text) - text));
}

} // namespace

int main() {
    int state = InCode;
    StartDigest();
    std::size_t n = ReadInput(input, kReadSize);
    if (n > 0) {
        NormalizeAndDigest(state, n);
        n = ReadInput(input, kReadSize);
        // A small input ends with its first read and never starts a thread.
        if (n > 0 && MayRunOnTwoProcessors())
            StartDigestThread();
    }
    for (; n > 0; n = ReadInput(input, kReadSize))
        NormalizeAndDigest(state, n);

    unsigned char *text = TextBuffer();
    DigestText(static_cast<std::size_t>(FinishNormalizing(state, text) - text));
    unsigned char digest[16];
    FinishDigest(digest);

    for (unsigned char byte : digest)
        std::printf("%02x", byte);
    std::putchar('\n');
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        Fail("write error", errno);
    return 0;
}
