// SPDX-License-Identifier: MIT
// codeprint: prints the MD5 fingerprint of a C-like source text read on
// standard input, after normalizing it so that comments, the layout of white
// space and line continuations do not change the fingerprint.
//
// This thread reads and normalizes. Once the input has reached
// kSecondThreadThreshold bytes, and where the process may run on two
// processors, the digest moves to a second thread; an input shorter than
// that never starts one, however its reads cut it.
#include "common/close_stdout.h"
#include "common/fail.h"
#include "codeprint/fingerprint.h"
#include "common/program_name.h"

#include <sched.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

codeprint::Fingerprinter fingerprinter;

bool MayRunOnTwoProcessors() {
    cpu_set_t processors;
    return sched_getaffinity(0, sizeof processors, &processors) == 0 && CPU_COUNT(&processors) >= 2;
}

// Once, as the input reaches the threshold.
bool SecondThreadPaysFrom(void *, std::uint64_t total, std::size_t n) {
    return total < codeprint::kSecondThreadThreshold && total + n >= codeprint::kSecondThreadThreshold &&
           MayRunOnTwoProcessors();
}

} // namespace

int main(int argc, char *argv[]) {
    kit::SetProgramName(argc, argv, "codeprint");
    unsigned char digest[16];
    // A read error is no end of input: a fingerprint of part of the text
    // would be taken for the fingerprint of the whole.
    if (const int error = codeprint::Fingerprint(fingerprinter, STDIN_FILENO, {SecondThreadPaysFrom, nullptr}, digest))
        kit::Fail("read error", error);

    for (unsigned char byte : digest)
        std::printf("%02x", byte);
    std::putchar('\n');
    kit::NoteWriteError();
    return kit::CloseStdout() ? EXIT_SUCCESS : EXIT_FAILURE;
}
