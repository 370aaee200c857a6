// SPDX-License-Identifier: MIT
// client against a scripted daemon on 127.0.0.1:10154, and its failure paths.
#include "fake_daemon.h"
#include "loopback.h"
#include "private_loopback.h"
#include "run_program.h"
#include "write_errors.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using namespace std::string_literals;

const std::string kAckFromDaemon = "Ack received : 2130706433:10154#";
const std::string kTimeout = "Timeout in poll\n";
// What the client's messages call it: the name that it was run by.
const std::string kWriteError = BaseName(CLIENT_PATH) + ": write error";

std::string Repeat(const std::string &text, int times) {
    std::string all;
    for (int i = 0; i < times; i++)
        all += text;
    return all;
}

Invocation ClientInvocation() {
    Invocation how;
    how.argv = {CLIENT_PATH};
    return how;
}

// Every test holds the daemon's port from start to end, answering only when
// it says so: on the host's loopback, where no private one could be made,
// nothing else can then answer the client meanwhile.
class Client : public testing::Test {
protected:
    void SetUp() override { REQUIRE_PORT(daemon.bound(), daemon.error()); }

    FakeDaemon daemon;
};

struct Exchange {
    const char *what;
    std::vector<std::string> answers; // datagrams sent back at once, in order
    std::string expected;             // the client's whole standard output
    std::vector<std::string> faults;  // what the fault shim makes of the waits
};

TEST_F(Client, Exchanges) {
    const std::string full(1500, 'x');
    const Exchange exchanges[] = {
        {"prompt answer", {"abc"}, kAckFromDaemon + "abc\n", {}},
        // The first two waits end as if nothing had come within them.
        {"answer in the third wait",
         {"late"},
         Repeat(kTimeout, 2) + kAckFromDaemon + "late\n",
         {"KIT_POLL_TIME_OUT_FIRST=2"}},
        {"empty answer", {""}, "", {}},
        {"1500 bytes", {full}, kAckFromDaemon + full + "\n", {}},
        {"1501 bytes", {full + "y"}, kAckFromDaemon + full + "\n", {}},
        {"zero bytes and line feeds", {"a\0b\n\nc\0"s}, kAckFromDaemon + "a\0b\n\nc\0\n"s, {}},
        {"two answers", {"first", "second"}, kAckFromDaemon + "first\n", {}},
        {"silent daemon", {}, Repeat(kTimeout, 5), {}},
        // Readable data counts even when an error is reported with it.
        {"answer with an error bit", {"abc"}, kAckFromDaemon + "abc\n", {"KIT_POLL_ADD_ERROR=1"}},
    };
    for (const Exchange &exchange : exchanges) {
        daemon.Serve([&](const sockaddr_in &client) {
            for (const std::string &answer : exchange.answers)
                FakeDaemon::Answer(daemon.socket(), client, answer);
        });
        Invocation how = ClientInvocation();
        how.faults = exchange.faults;
        const Outcome run = RunProgram(how);
        daemon.Finish();
        EXPECT_EQ(daemon.received(), "From client 1") << exchange.what;
        EXPECT_EQ(run.out, exchange.expected) << exchange.what;
        EXPECT_EQ(run.status, 0) << exchange.what;
        EXPECT_EQ(run.err, "") << exchange.what;
    }
}

// Whatever arrives first is the acknowledgement, and its sender is printed.
TEST_F(Client, AnswerFromAnotherSender) {
    const int other = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = LoopbackAddress(0);
    ASSERT_EQ(bind(other, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(other, reinterpret_cast<sockaddr *>(&address), &length);
    daemon.Serve([&](const sockaddr_in &client) { FakeDaemon::Answer(other, client, "hi"); });
    const Outcome run = RunProgram(ClientInvocation());
    daemon.Finish();
    close(other);
    EXPECT_EQ(run.out, "Ack received : 2130706433:" + std::to_string(ntohs(address.sin_port)) + "#hi\n");
}

// Five waits of 100 ms: never less than half a second, and, where nothing
// slows the client down, not much more. The fastest of three runs is taken,
// so that a busy machine does not fail the test.
TEST_F(Client, FiveTimeoutsTakeHalfASecond) {
    double fastest = 1e9;
    for (int i = 0; i < 3; i++) {
        const Outcome run = RunProgram(ClientInvocation());
        EXPECT_EQ(run.out, Repeat(kTimeout, 5));
        EXPECT_EQ(run.status, 0);
        EXPECT_GE(run.seconds, 0.5);
        fastest = std::min(fastest, run.seconds);
    }
    EXPECT_LT(fastest, SlowedDown() ? 5.0 : 0.6);
}

TEST_F(Client, ArgumentsChangeNothing) {
    daemon.Serve([&](const sockaddr_in &client) { FakeDaemon::Answer(daemon.socket(), client, "ok"); });
    Invocation how = ClientInvocation();
    how.argv.insert(how.argv.end(), {"--port", "1", "127.0.0.2"});
    const Outcome run = RunProgram(how);
    daemon.Finish();
    EXPECT_EQ(daemon.received(), "From client 1");
    EXPECT_EQ(run.out, kAckFromDaemon + "ok\n");
}

// The local address of the UDP socket on `port`, as the kernel lists it.
std::string LocalAddressOfPort(unsigned short port) {
    std::ifstream table("/proc/net/udp");
    std::string line;
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ":%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local;
        fields >> slot >> local;
        if (local.size() == 13 && local.compare(8, 5, suffix) == 0)
            return local.substr(0, 8);
    }
    return "not found";
}

TEST_F(Client, SocketIsBoundToLoopbackOnly) {
    std::string boundTo;
    daemon.Serve([&](const sockaddr_in &client) {
        boundTo = LocalAddressOfPort(ntohs(client.sin_port));
        FakeDaemon::Answer(daemon.socket(), client, "seen");
    });
    const Outcome run = RunProgram(ClientInvocation());
    daemon.Finish();
    EXPECT_EQ(boundTo, "0100007F"); // 127.0.0.1, not 0.0.0.0
    EXPECT_EQ(run.out, kAckFromDaemon + "seen\n");
}

Invocation ClientWithFaults(std::vector<std::string> settings) {
    Invocation how = ClientInvocation();
    how.faults = std::move(settings);
    return how;
}

// The client with every descriptor taken, so that no socket can be made.
Invocation ClientWithoutDescriptors() {
    Invocation how = ClientWithFaults({"KIT_FILL_DESCRIPTORS=1"});
    how.fileLimit = 64;
    // A sanitizer's leak check at exit would need a descriptor of its own.
    how.extraEnv = {"ASAN_OPTIONS=detect_leaks=0"};
    return how;
}

TEST_F(Client, SocketCannotBeCreated) {
    const Outcome run = RunProgram(ClientWithoutDescriptors());
    EXPECT_EQ(run.out, "Could not create tcp socket.");
    EXPECT_EQ(run.status, 255);
}

// Waits that fail after some time-outs, or report the socket ready with
// nothing to read: what the client prints, up to the wait that went wrong.
TEST_F(Client, WaitsThatGoWrong) {
    const struct {
        const char *setting;
        std::string expected;
    } cases[] = {
        {"KIT_POLL_FAIL_AT=1", "poll failed in main loop-1\n"},
        {"KIT_POLL_FAIL_AT=3", Repeat(kTimeout, 2) + "poll failed in main loop-1\n"},
        {"KIT_POLL_FAIL_AT=5", Repeat(kTimeout, 4) + "poll failed in main loop-1\n"},
        {"KIT_POLL_NOT_READABLE_AT=1", "error in poll"},
        {"KIT_POLL_NOT_READABLE_AT=4", Repeat(kTimeout, 3) + "error in poll"},
    };
    for (const auto &c : cases) {
        const Outcome run = RunProgram(ClientWithFaults({c.setting}));
        EXPECT_EQ(run.out, c.expected) << c.setting;
        EXPECT_EQ(run.status, 0) << c.setting;
        EXPECT_EQ(run.err, "") << c.setting;
    }
}

// Output that cannot be written is a failure, told on standard error with
// its reason; it leaves a failed set-up's own status as it is. The client
// writes an acknowledgement at once, with its line end, and the reason of a
// failure there is the one that it notes then, not whatever errno says by
// the end.
TEST_F(Client, FailedWriteIsAFailure) {
    // Five time-outs, with no daemon to answer.
    const std::string notTried = ExpectWriteErrorsReported(ClientInvocation(), "client");

    const struct {
        const char *what;
        std::string answer;
        bool closed; // standard output closed, or /dev/full
        int status;
        bool exact; // the whole of standard error, or only its start
        std::string err;
    } cases[] = {
        {"acknowledgement into a full device", "ok", false, 1, true, kWriteError + ": No space left on device\n"},
        // With descriptor 1 closed, the socket may be given that number, and
        // writes then fail for the socket's own reason.
        {"acknowledgement into a closed descriptor", "ok", true, 1, false, kWriteError},
        // An empty answer prints nothing, so nothing failed.
        {"empty answer into a closed descriptor", "", true, 0, true, ""},
    };
    for (const auto &c : cases) {
        daemon.Serve([&](const sockaddr_in &client) { FakeDaemon::Answer(daemon.socket(), client, c.answer); });
        Invocation how = ClientInvocation();
        how.closeStdout = c.closed;
        how.stdoutPath = c.closed ? "" : "/dev/full";
        const Outcome run = RunProgram(how);
        daemon.Finish();
        EXPECT_EQ(daemon.received(), "From client 1") << c.what;
        EXPECT_EQ(run.status, c.status) << c.what;
        if (c.exact) {
            EXPECT_EQ(run.err, c.err) << c.what;
        } else {
            EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << c.what << ": " << run.err;
        }
    }

    Invocation noSocket = ClientWithoutDescriptors();
    noSocket.stdoutPath = "/dev/full";
    const Outcome run = RunProgram(noSocket);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.err, kWriteError + ": No space left on device\n");
    if (!notTried.empty())
        GTEST_SKIP() << "not tried: " << notTried;
}

} // namespace
