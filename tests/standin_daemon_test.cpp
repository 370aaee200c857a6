// SPDX-License-Identifier: MIT
// The stand-in log daemon: answers, reports, refuses a taken port, stops.
#include "fake_daemon.h"
#include "loopback.h"
#include "private_loopback.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The daemon running in the background, with the fault shim's settings
// given, its standard output on a pipe or into the file given, and its
// standard error in a file.
class RunningDaemon {
public:
    explicit RunningDaemon(const std::vector<std::string> &faults = {}, const char *stdoutPath = nullptr) {
        char errName[] = "/tmp/kit-daemon-err-XXXXXX";
        errors_ = mkostemp(errName, O_CLOEXEC);
        unlink(errName);
        int fds[2];
        if (errors_ < 0 || pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (stdoutPath)
            posix_spawn_file_actions_addopen(&actions, 1, stdoutPath, O_WRONLY, 0);
        else
            posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, errors_, 2);
        const Launch launch =
            PrepareLaunch({STANDIN_DAEMON_PATH}, faults.empty() ? faults : FaultShimEnvironment(faults));
        const std::vector<char *> argv = CStrings(launch.argv);
        const std::vector<char *> envp = CStrings(launch.env);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        output_ = fds[0];
    }
    ~RunningDaemon() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(output_);
        close(errors_);
    }

    // The next line of output, or "" when none comes within two seconds.
    std::string ReadLine() {
        std::string line;
        char c;
        pollfd wait = {output_, POLLIN, 0};
        while (poll(&wait, 1, 2000) == 1 && read(output_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    // What the daemon wrote to standard error so far.
    std::string Errors() const {
        std::string text;
        char chunk[4096];
        ssize_t n;
        for (off_t at = 0; (n = pread(errors_, chunk, sizeof chunk, at)) > 0; at += n)
            text.append(chunk, static_cast<size_t>(n));
        return text;
    }

    // Sends `signal` and returns how the daemon ended, or -1 when there is
    // no daemon to stop (kill() with a pid of 0 or below would signal a
    // whole process group, or every process there is) or it has not ended
    // within five seconds (it is killed then).
    int Stop(int signal) {
        if (pid_ <= 0)
            return -1;
        kill(pid_, signal);
        int wstatus = 0;
        pid_t ended = 0;
        for (int tries = 0; tries < 500 && (ended = waitpid(pid_, &wstatus, WNOHANG)) == 0; tries++)
            usleep(10000);
        if (ended != pid_)
            return -1;
        pid_ = -1;
        return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    int errors_ = -1;
};

// Sends `payload` to the daemon's port at `to` (127.0.0.1 by default) from
// a fresh socket, up to `tries` times, half a second apart, until an answer
// comes; returns the answer, or "no answer".
std::string Exchange(const std::string &payload, unsigned short *fromPort, const char *to = "127.0.0.1",
                     int tries = 1) {
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in daemon = LoopbackAddress(kDaemonPort);
    inet_pton(AF_INET, to, &daemon.sin_addr);
    std::string answer = "no answer";
    for (int attempt = 0; attempt < tries && answer == "no answer"; attempt++) {
        sendto(sock, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr *>(&daemon), sizeof daemon);
        char received[256];
        pollfd wait = {sock, POLLIN, 0};
        if (poll(&wait, 1, tries > 1 ? 500 : 2000) == 1) {
            const ssize_t n = recv(sock, received, sizeof received, 0);
            if (n >= 0)
                answer.assign(received, static_cast<size_t>(n));
        }
    }
    sockaddr_in local{};
    socklen_t length = sizeof local;
    getsockname(sock, reinterpret_cast<sockaddr *>(&local), &length);
    *fromPort = ntohs(local.sin_port);
    close(sock);
    return answer;
}

TEST(StandinDaemon, AnswersReportsAndStops) {
    for (int signal : {SIGTERM, SIGINT}) {
        {
            FakeDaemon probe;
            REQUIRE_PORT(probe.bound(), probe.error());
        }
        RunningDaemon daemon;
        ASSERT_EQ(daemon.ReadLine(), "listening on 127.0.0.1:10154");
        unsigned short port = 0;
        // Printable ASCII is shown as it is, from the space to the tilde;
        // the bytes on either side of that range are escaped, and so is a
        // backslash, so that it cannot pass for an escape.
        EXPECT_EQ(Exchange("a b~\x7f\x1f\\x0a\n", &port), "logged 11 bytes");
        EXPECT_EQ(daemon.ReadLine(), "from 127.0.0.1:" + std::to_string(port) + ": a b~\\x7f\\x1f\\x5cx0a\\x0a");
        EXPECT_EQ(daemon.Stop(signal), 0);
        EXPECT_EQ(daemon.ReadLine(), "stopped");
    }
}

TEST(StandinDaemon, SaysWhenThePortIsTaken) {
    FakeDaemon holder;
    REQUIRE_PORT(holder.bound(), holder.error());
    Invocation how;
    how.argv = {STANDIN_DAEMON_PATH};
    const Outcome run = RunProgram(how);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("standin-daemon: UDP port 10154 on 127.0.0.1 is already taken"), std::string::npos)
        << run.err;
}

// The daemon listens on 127.0.0.1 alone, as its first line says: a
// datagram to another address of the machine, 127.0.0.2 of the loopback
// here, finds no daemon.
TEST(StandinDaemon, ListensOnTheLoopbackAddressAlone) {
    {
        FakeDaemon probe;
        REQUIRE_PORT(probe.bound(), probe.error());
    }
    RunningDaemon daemon;
    ASSERT_EQ(daemon.ReadLine(), "listening on 127.0.0.1:10154");
    unsigned short port = 0;
    EXPECT_EQ(Exchange("elsewhere", &port, "127.0.0.2"), "no answer");
    EXPECT_EQ(Exchange("here", &port), "logged 4 bytes");
    EXPECT_EQ(daemon.Stop(SIGTERM), 0);
}

// A wait that a signal interrupts is waited again; the daemon serves on.
TEST(StandinDaemon, WaitsAgainWhenAWaitIsInterrupted) {
    {
        FakeDaemon probe;
        REQUIRE_PORT(probe.bound(), probe.error());
    }
    RunningDaemon daemon({"KIT_POLL_EINTR_AT=1"});
    ASSERT_EQ(daemon.ReadLine(), "listening on 127.0.0.1:10154");
    unsigned short port = 0;
    EXPECT_EQ(Exchange("x", &port), "logged 1 bytes");
    EXPECT_EQ(daemon.Stop(SIGTERM), 0);
    EXPECT_EQ(daemon.Errors(), "");
}

// A log that cannot be written does not stop the answers, but the daemon
// says so, and fails, when it stops.
TEST(StandinDaemon, ReportsALogThatCouldNotBeWritten) {
    {
        FakeDaemon probe;
        REQUIRE_PORT(probe.bound(), probe.error());
    }
    RunningDaemon daemon({}, "/dev/full");
    unsigned short port = 0;
    EXPECT_EQ(Exchange("x", &port, "127.0.0.1", 10), "logged 1 bytes");
    EXPECT_EQ(daemon.Stop(SIGTERM), 1);
    EXPECT_EQ(daemon.Errors(), "standin-daemon: write error: No space left on device\n");
}

} // namespace
