// SPDX-License-Identifier: MIT
// The client's tests and the stand-in daemon's need UDP port 10154 on
// 127.0.0.1, which a real log daemon, or another copy of this suite, may
// hold on this machine. Their test programs therefore move, before their
// first test, into a network namespace of their own with a loopback of
// their own, through a user namespace first where they are not privileged
// (as in a package build). Where no namespace can be made (a container that
// forbids it, a normal user in a chroot), they stay on the host's loopback,
// and a test whose port is taken there is skipped, saying so.
#ifndef KIT_TESTS_PRIVATE_LOOPBACK_H
#define KIT_TESTS_PRIVATE_LOOPBACK_H

#include <gtest/gtest.h>

#include <string>

// Whether this process has a loopback of its own.
bool OnPrivateLoopback();

// Why not, when it has not.
const std::string &WhyOnHostLoopback();

// Ends the test unless `bound` (the port was had): skipped on the host's
// loopback, where something else may hold the port; failed on a private
// one, where nothing else can.
#define REQUIRE_PORT(bound, error)                                                                                     \
    do {                                                                                                               \
        if (!(bound)) {                                                                                                \
            if (OnPrivateLoopback())                                                                                   \
                FAIL() << (error);                                                                                     \
            GTEST_SKIP() << (error) << "; no private loopback here: " << WhyOnHostLoopback();                          \
        }                                                                                                              \
    } while (0)

#endif
