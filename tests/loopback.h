// SPDX-License-Identifier: MIT
// IPv4 loopback addresses for the tests' own sockets.
#ifndef KIT_TESTS_LOOPBACK_H
#define KIT_TESTS_LOOPBACK_H

#include <arpa/inet.h>
#include <netinet/in.h>

// 127.0.0.1 at `port` (0: one that the system chooses on bind).
inline sockaddr_in LoopbackAddress(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

#endif
