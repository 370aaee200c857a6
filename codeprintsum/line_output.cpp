// SPDX-License-Identifier: MIT
#include "line_output.h"

#include "fail.h"
#include "program_name.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>

namespace codeprintsum {
namespace {

// Gathers lines in one shared buffer and writes them out when the next one would not fit. Raw
// bytes and messages empty the buffer first, so they come after every line given before them. What
// is left at the end stays unwritten until FlushOutput is called.
char pending[PIPE_BUF];
std::size_t pendingLength = 0;

void WriteAll(int fd, const char *bytes, std::size_t n) {
    // A write may take only part of the bytes, so the loop goes on from the first byte not yet
    // taken.
    while (n > 0) {
        const ssize_t written = write(fd, bytes, n);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            kit::Fail("write error", written < 0 ? errno : EIO);
        bytes += written;
        n -= static_cast<std::size_t>(written);
    }
}

} // namespace

void FlushOutput() {
    WriteAll(STDOUT_FILENO, pending, pendingLength);
    pendingLength = 0;
}

bool OutputPending() { return pendingLength > 0; }

void WriteLine(std::string_view line) {
    // With a buffer of 4096 bytes, 4000 waiting and a line of 100, the 4000 go out first.
    if (pendingLength + line.size() > sizeof pending)
        FlushOutput();
    if (line.size() > sizeof pending) {
        WriteAll(STDOUT_FILENO, line.data(), line.size());
        return;
    }
    line.copy(pending + pendingLength, line.size());
    pendingLength += line.size();
}

void WriteBytes(const unsigned char *bytes, std::size_t n) {
    FlushOutput();
    WriteAll(STDOUT_FILENO, reinterpret_cast<const char *>(bytes), n);
}

void Complain(std::string_view message) {
    FlushOutput();
    std::string line = kit::ProgramName();
    line.append(": ").append(message).append("\n");
    // Standard error is the last resort: nothing is left to tell a failure
    // to, and the status says that the run failed anyway.
    const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    (void)written;
}

} // namespace codeprintsum
