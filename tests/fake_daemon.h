// SPDX-License-Identifier: MIT
// A scripted log daemon on 127.0.0.1:10154 for the client's tests: it takes
// the first datagram that arrives and answers it as the test says.
#ifndef KIT_TESTS_FAKE_DAEMON_H
#define KIT_TESTS_FAKE_DAEMON_H

#include <netinet/in.h>

#include <functional>
#include <string>
#include <thread>

constexpr unsigned short kDaemonPort = 10154;

class FakeDaemon {
public:
    // Binds the daemon's port; bound() is false (and error() says why) when
    // that fails, as when another daemon already holds the port.
    FakeDaemon();
    ~FakeDaemon();
    FakeDaemon(const FakeDaemon &) = delete;
    FakeDaemon &operator=(const FakeDaemon &) = delete;

    bool bound() const { return socket_ >= 0; }
    const std::string &error() const { return error_; }
    int socket() const { return socket_; }

    // Drops the datagrams that wait unread from earlier runs; then, in the
    // background, waits up to two seconds for one datagram, keeps it and
    // calls `answer` with the client's address.
    void Serve(std::function<void(const sockaddr_in &client)> answer);
    // Waits for the background work; afterwards received() holds what
    // arrived.
    void Finish();

    const std::string &received() const { return received_; }

    // Sends `payload` to `to` from socket `from`.
    static void Answer(int from, const sockaddr_in &to, const std::string &payload);

private:
    int socket_ = -1;
    std::string error_;
    std::thread worker_;
    std::string received_;
};

#endif
