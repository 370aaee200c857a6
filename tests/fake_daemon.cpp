// SPDX-License-Identifier: MIT
#include "fake_daemon.h"
#include "loopback.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Holds one UDP socket for the object's life and takes at most one datagram per Serve call, on a
// worker thread. That thread writes received_ without a lock, so a test reads it only after
// Finish, whose join orders the two.
FakeDaemon::FakeDaemon() {
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = LoopbackAddress(kDaemonPort);
    if (socket_ >= 0 && bind(socket_, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return;
    // errno is read before close, which may overwrite it.
    error_ = errno == EADDRINUSE ? "UDP port 10154 on 127.0.0.1 is already taken: stop the log daemon "
                                   "or the other test that holds it"
                                 : std::string("cannot bind 127.0.0.1:10154: ") + std::strerror(errno);
    if (socket_ >= 0)
        close(socket_);
    socket_ = -1;
}

FakeDaemon::~FakeDaemon() {
    Finish();
    if (socket_ >= 0)
        close(socket_);
}

void FakeDaemon::Serve(std::function<void(const sockaddr_in &client)> answer) {
    // Assigning to a std::thread that is still joinable would end the program.
    Finish();
    char stale[1];
    // One byte is enough, as recv discards a datagram's rest; an empty datagram gives 0, so only
    // -1 ends the loop.
    while (recv(socket_, stale, sizeof stale, MSG_DONTWAIT) >= 0) {
    }
    received_.clear();
    worker_ = std::thread([this, answer] {
        pollfd wait = {socket_, POLLIN, 0};
        // The limit lets Finish return even when no datagram comes.
        if (poll(&wait, 1, 2000) != 1)
            return;
        char payload[65536];
        sockaddr_in client{};
        socklen_t length = sizeof client;
        const ssize_t n = recvfrom(socket_, payload, sizeof payload, 0, reinterpret_cast<sockaddr *>(&client), &length);
        if (n < 0)
            return;
        received_.assign(payload, static_cast<size_t>(n));
        answer(client);
    });
}

void FakeDaemon::Finish() {
    if (worker_.joinable())
        worker_.join();
}

void FakeDaemon::Answer(int from, const sockaddr_in &to, const std::string &payload) {
    sendto(from, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
}
