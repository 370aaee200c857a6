// SPDX-License-Identifier: MIT
// client in network namespaces of the test's own making, where binding or
// sending fails for real: a test program of its own, so that its label
// (netns) goes with it. Like client_test, it moves into a user namespace
// first where it is not root, so that it may make them.
#include "private_loopback.h"
#include "run_program.h"

#include <gtest/gtest.h>

namespace {

TEST(Client, FailuresInNetworkNamespaces) {
    if (!CanIsolateNetwork())
        GTEST_SKIP() << "no network namespace can be made here";
    const struct {
        Invocation::Network network;
        const char *out;
        int status;
    } cases[] = {
        {Invocation::Network::NoFreePort, "ERROR on binding in tcp sock", 255},
        // Nothing routes to 127.0.0.1 while the loopback is down.
        {Invocation::Network::NoLoopback, "Error in sendning log to :2130706433:10154\n", 0},
    };
    for (const auto &c : cases) {
        Invocation how;
        how.argv = {CLIENT_PATH};
        how.network = c.network;
        const Outcome run = RunProgram(how);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.status, c.status) << c.out;
    }
}

} // namespace
