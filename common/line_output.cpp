// SPDX-License-Identifier: MIT
#include "common/line_output.h"

#include "common/fail.h"
#include "common/program_name.h"

#include <unistd.h>

#include <cerrno>

namespace kit {
namespace {

// Lines gather in the caller's buffer and leave through WriteAll, which loops until every byte is
// taken, since one write may accept only some of them. Whatever bypasses the buffer flushes it
// first, so output keeps the order in which it was given. The length goes back to zero only after
// the whole buffer is written.
void WriteAll(int fd, const char *bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t written = write(fd, bytes, n);
        if (written < 0 && errno == EINTR)
            continue;
        // A write that returns zero sets no errno, so EIO stands in as the reason.
        if (written <= 0)
            kit::Fail("write error", written < 0 ? errno : EIO);
        bytes += written;
        n -= static_cast<std::size_t>(written);
    }
}

} // namespace

void FlushOutput(LineOutput &output) {
    WriteAll(STDOUT_FILENO, output.pending, output.length);
    output.length = 0;
}

void WriteLine(LineOutput &output, std::string_view line) {
    // Were PIPE_BUF 4096, with 4000 bytes held, a line of 96 would fill the buffer exactly and
    // wait; one of 97 would flush first.
    if (output.length + line.size() > sizeof output.pending)
        FlushOutput(output);
    if (line.size() > sizeof output.pending) {
        WriteAll(STDOUT_FILENO, line.data(), line.size());
        return;
    }
    line.copy(output.pending + output.length, line.size());
    output.length += line.size();
}

void WriteBytes(LineOutput &output, const unsigned char *bytes, std::size_t n) {
    FlushOutput(output);
    WriteAll(STDOUT_FILENO, reinterpret_cast<const char *>(bytes), n);
}

void Complain(LineOutput &output, std::string_view message) {
    FlushOutput(output);
    Tell(message);
}

void Tell(std::string_view message) {
    std::string line = ProgramName();
    line.append(": ").append(message).append("\n");
    // Standard error is the last resort: nothing is left to tell a failure
    // to, and the status says that the run failed anyway.
    const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    (void)written;
}

} // namespace kit
