// SPDX-License-Identifier: MIT
// A read that a signal interrupts is tried again: it is no read error.
#ifndef KIT_READ_RETRYING_H
#define KIT_READ_RETRYING_H

#include <sys/types.h>

#include <cstddef>

namespace kit {

// read(2), tried again for as long as a signal interrupts it.
ssize_t ReadRetrying(int fd, void *buffer, std::size_t size);

} // namespace kit

#endif
