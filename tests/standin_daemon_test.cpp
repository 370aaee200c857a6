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

// The daemon running in the background, its standard output on a pipe.
class RunningDaemon {
public:
    RunningDaemon() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        const Launch launch = PrepareLaunch({STANDIN_DAEMON_PATH}, {});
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
};

// Sends `payload` to the daemon from a fresh socket; returns the answer.
std::string Exchange(const std::string &payload, unsigned short *fromPort) {
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in daemon = LoopbackAddress(kDaemonPort);
    sendto(sock, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr *>(&daemon),
           sizeof daemon);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    getsockname(sock, reinterpret_cast<sockaddr *>(&local), &length);
    *fromPort = ntohs(local.sin_port);
    char answer[256];
    pollfd wait = {sock, POLLIN, 0};
    ssize_t n = -1;
    if (poll(&wait, 1, 2000) == 1)
        n = recv(sock, answer, sizeof answer, 0);
    close(sock);
    return n < 0 ? "no answer" : std::string(answer, static_cast<size_t>(n));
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
        EXPECT_EQ(daemon.ReadLine(),
                  "from 127.0.0.1:" + std::to_string(port) + ": a b~\\x7f\\x1f\\x5cx0a\\x0a");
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
    EXPECT_NE(run.err.find("standin-daemon: UDP port 10154 on 127.0.0.1 is already taken"),
              std::string::npos) << run.err;
}

} // namespace
