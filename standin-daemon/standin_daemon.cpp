// SPDX-License-Identifier: MIT
// standin-daemon: a stand-in for the log daemon, for trying the client out.
// It receives datagrams on 127.0.0.1:10154, prints each with its sender, and
// answers each with one datagram to the sender's address and port. SIGINT
// or SIGTERM stops it.
#include "common/close_stdout.h"
#include "common/program_name.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const unsigned short kPort = 10154;

[[noreturn]] void Die(const std::string &what) {
    std::fprintf(stderr, "%s: %s\n", kit::ProgramName(), what.c_str());
    std::exit(EXIT_FAILURE);
}

// Each line is flushed at once, for whoever watches the log. A line that
// cannot be written does not stop the daemon, whose answers matter more;
// the failure is told when it stops.
void PrintLine(const std::string &line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    kit::NoteWriteError();
}

// Signals are taken from a descriptor rather than a handler, so a stop
// request that arrives while a datagram is handled is not lost.
int StopSignals() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    if (sigprocmask(SIG_BLOCK, &stop, nullptr) != 0)
        Die(std::string("sigprocmask: ") + std::strerror(errno));
    const int fd = signalfd(-1, &stop, SFD_CLOEXEC);
    if (fd < 0)
        Die(std::string("signalfd: ") + std::strerror(errno));
    return fd;
}

int ListeningSocket() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        Die(std::string("socket: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(kPort);
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (errno == EADDRINUSE)
            Die("UDP port " + std::to_string(kPort) +
                " on 127.0.0.1 is already taken (is another log daemon running?)");
        Die(std::string("bind 127.0.0.1:") + std::to_string(kPort) + ": " + std::strerror(errno));
    }
    return fd;
}

// Shows a payload on one line: printable ASCII as it is, anything else escaped.
std::string Printable(const char *bytes, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; i++) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        }
    }
    return text;
}

void Serve(int sock, int stopFd) {
    pollfd waits[2] = {{sock, POLLIN, 0}, {stopFd, POLLIN, 0}};
    char payload[65536];
    for (;;) {
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            Die(std::string("poll: ") + std::strerror(errno));
        }
        if (waits[1].revents)
            return;
        if (!waits[0].revents)
            continue;
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t n =
            recvfrom(sock, payload, sizeof payload, 0, reinterpret_cast<sockaddr *>(&sender), &senderLength);
        if (n < 0) {
            std::fprintf(stderr, "%s: recvfrom: %s\n", kit::ProgramName(), std::strerror(errno));
            continue;
        }
        char from[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &sender.sin_addr, from, sizeof from);
        const std::string peer = std::string(from) + ":" + std::to_string(ntohs(sender.sin_port));
        PrintLine("from " + peer + ": " + Printable(payload, static_cast<size_t>(n)));
        const std::string answer = "logged " + std::to_string(n) + " bytes";
        if (sendto(sock, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr *>(&sender), senderLength) < 0)
            std::fprintf(stderr, "%s: sendto %s: %s\n", kit::ProgramName(), peer.c_str(), std::strerror(errno));
    }
}

} // namespace

int main(int argc, char *argv[]) {
    kit::SetProgramName(argc, argv, "standin-daemon");
    const int stopFd = StopSignals();
    const int sock = ListeningSocket();
    PrintLine("listening on 127.0.0.1:" + std::to_string(kPort));
    Serve(sock, stopFd);
    close(sock);
    PrintLine("stopped");
    return kit::CloseStdout() ? EXIT_SUCCESS : EXIT_FAILURE;
}
