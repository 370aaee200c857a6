// SPDX-License-Identifier: MIT
#include "common/read_retrying.h"

#include <unistd.h>

#include <cerrno>

namespace kit {

// Only EINTR loops; a short count, zero at end of file or another error returns at once.
ssize_t ReadRetrying(int fd, void *buffer, std::size_t size) {
    ssize_t n;
    do {
        n = read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

} // namespace kit
