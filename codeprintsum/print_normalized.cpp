// SPDX-License-Identifier: MIT
// --normalized: each file's normalized text, the bytes whose MD5 is its
// fingerprint, one file after another on this thread, streamed, so that a
// file of any size takes the same memory; `... --normalized FILE | md5sum`
// prints FILE's fingerprint.
#include "modes.h"

#include "file_names.h"
#include "codeprint/fingerprint.h"
#include "codeprintsum/normalization.h"
#include "codeprintsum/quote.h"
#include "common/read_retrying.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace codeprintsum {
namespace {

using codeprint::kReadSize;

struct Buffers {
    unsigned char input[kReadSize + codeprint::kInputSlack];
    unsigned char text[TextCapacity(kReadSize)];
};

// Writes the normalized text of `fd`; returns 0, or the error number of a
// read that failed, after which the text written is of part of the file.
int WriteNormalizedText(int fd, FingerprintKind kind, tokens::Dialect dialect, Buffers &buffers,
                        kit::LineOutput &output) {
    Normalization normalization = StartNormalization(kind, dialect);
    for (;;) {
        const ssize_t n = kit::ReadRetrying(fd, buffers.input, kReadSize);
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        const unsigned char *end =
            NormalizePiece(normalization, buffers.input, static_cast<std::size_t>(n), buffers.text);
        kit::WriteBytes(output, buffers.text, static_cast<std::size_t>(end - buffers.text));
    }
    const unsigned char *end = FinishNormalization(normalization, buffers.text);
    kit::WriteBytes(output, buffers.text, static_cast<std::size_t>(end - buffers.text));
    return 0;
}

} // namespace

bool PrintNormalized(const Options &options, char **argv, int argc, kit::LineOutput &output) {
    FileNames names;
    if (!StartFileNames(names, options.filesFromFile, options.files0From, argv, options.firstOperand, argc, output))
        return false;
    // Not make_unique, which would zero the buffers first.
    const std::unique_ptr<Buffers> buffers(new Buffers);
    bool everyFileRead = true;
    std::string name, problem;
    for (NextName next; (next = ReadNextName(names, name, problem)) != NextName::End;) {
        if (next != NextName::Name) {
            kit::Complain(output, problem);
            everyFileRead = false;
            if (next == NextName::Failed)
                break;
            continue;
        }
        const int fd = OpenNamedFile(name);
        const int error =
            fd < 0 ? errno : WriteNormalizedText(fd, options.style.kind, DialectFor(options, name), *buffers, output);
        if (fd >= 0)
            CloseNamedFile(fd);
        if (error != 0) {
            kit::Complain(output, QuoteForMessage(name) + ": " + std::strerror(error));
            everyFileRead = false;
        }
    }
    return everyFileRead;
}

} // namespace codeprintsum
