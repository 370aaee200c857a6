// SPDX-License-Identifier: MIT
#include "fingerprint.h"

#include "read_retrying.h"

#include <cerrno>

namespace codeprint {

int Fingerprint(Fingerprinter &f, int fd, SecondThreadPays pays, unsigned char digest[16]) {
    State state = InCode;
    StartDigest(f.pipeline);
    std::uint64_t total = 0;
    int error = 0;
    for (;;) {
        const ssize_t n = kit::ReadRetrying(fd, f.input, kReadSize);
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        const auto piece = static_cast<std::size_t>(n);
        if (!f.pipeline.threaded && pays.ask(pays.context, total, piece))
            StartDigestThread(f.pipeline);
        total += piece;
        unsigned char *text = WaitForTextBuffer(f.pipeline);
        DigestText(f.pipeline, static_cast<std::size_t>(Normalize(state, f.input, piece, text) - text));
    }
    unsigned char *text = WaitForTextBuffer(f.pipeline);
    DigestText(f.pipeline, static_cast<std::size_t>(FinishNormalizing(state, text) - text));
    FinishDigest(f.pipeline, digest);
    return error;
}

} // namespace codeprint
