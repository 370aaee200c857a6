// SPDX-License-Identifier: MIT
// codeprint: prints the MD5 fingerprint of a C-like source text read on
// standard input, after normalizing it so that comments, the layout of white
// space and line continuations do not change the fingerprint.
//
// This thread reads and normalizes. Once the input has reached
// kThreadThreshold bytes, and where the process may run on two processors,
// the digest moves to a second thread.
#include "close_stdout.h"
#include "digest_pipeline.h"
#include "fail.h"
#include "normalize.h"
#include "program_name.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using codeprint::kInputSlack;
using codeprint::NormalizedCapacity;

// The most input read at once.
constexpr std::size_t kReadSize = 64 * 1024;
static_assert(NormalizedCapacity(kReadSize) <= kTextCapacity, "a read's text fits a text buffer");

// Below this much input a second thread would cost more than it saves; an
// input shorter than this never starts one, however its reads cut it.
constexpr std::uint64_t kThreadThreshold = 128 * 1024;

unsigned char input[kReadSize + kInputSlack];

// Reads the next piece of the input into `input`; returns its length, 0 at
// its end. A read error is no end of input: a fingerprint of part of the
// text would be taken for the fingerprint of the whole.
std::size_t ReadPiece() {
    ssize_t n;
    do {
        n = read(STDIN_FILENO, input, kReadSize);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        kit::Fail("read error", errno);
    return static_cast<std::size_t>(n);
}

bool MayRunOnTwoProcessors() {
    cpu_set_t processors;
    return sched_getaffinity(0, sizeof processors, &processors) == 0 && CPU_COUNT(&processors) >= 2;
}

// Whether the digest is to move to a second thread now that a piece of n
// bytes follows `total` bytes of input: once, as the input reaches the
// threshold.
bool SecondThreadPaysFrom(std::uint64_t total, std::size_t n) {
    return total < kThreadThreshold && total + n >= kThreadThreshold && MayRunOnTwoProcessors();
}

} // namespace

int main(int argc, char *argv[]) {
    kit::SetProgramName(argc, argv, "codeprint");
    codeprint::State state = codeprint::InCode;
    StartDigest();
    std::uint64_t total = 0;
    for (std::size_t n; (n = ReadPiece()) > 0;) {
        if (SecondThreadPaysFrom(total, n))
            StartDigestThread();
        total += n;
        unsigned char *text = WaitForTextBuffer();
        DigestText(static_cast<std::size_t>(codeprint::Normalize(state, input, n, text) - text));
    }
    unsigned char *text = WaitForTextBuffer();
    DigestText(static_cast<std::size_t>(codeprint::FinishNormalizing(state, text) - text));
    unsigned char digest[16];
    FinishDigest(digest);

    for (unsigned char byte : digest)
        std::printf("%02x", byte);
    std::putchar('\n');
    kit::NoteWriteError();
    return kit::CloseStdout() ? EXIT_SUCCESS : EXIT_FAILURE;
}
