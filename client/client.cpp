// SPDX-License-Identifier: MIT
// client: sends one log text to the log daemon on this machine as a UDP
// datagram, waits a short while for its acknowledgement and prints it.
//
// Callers match the messages below as they stand, so their wording (and
// whether they end a line) must not change.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/close_stdout.h"
#include "common/program_name.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

int m_iDaemonSockFd = -1;     // the datagram socket; -1 when there is none
unsigned int m_uServerIP;     // daemon address, host byte order
unsigned short m_uServerPort; // daemon port, host byte order

const char *const kDaemonAddress = "127.0.0.1";
const unsigned short kDaemonPort = 10154;
const char *const kLogText = "From client 1";
const int kWaits = 5;
const int kWaitMilliseconds = 100;
const size_t kAckCapacity = 1500;

sockaddr_in MakeAddress(unsigned int ip, unsigned short port) {
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(ip);
    address.sin_port = htons(port);
    return address;
}

int CreateDaemonSocket() {
    m_iDaemonSockFd = socket(AF_INET, SOCK_DGRAM, 0);
    if (m_iDaemonSockFd == -1) {
        std::printf("Could not create tcp socket.");
        kit::NoteWriteError();
        return -1;
    }
    // The daemon is on loopback, so the socket is bound there too: another
    // host then cannot slip a forged acknowledgement into our port.
    const sockaddr_in local = MakeAddress(INADDR_LOOPBACK, 0);
    if (bind(m_iDaemonSockFd, reinterpret_cast<const sockaddr *>(&local), sizeof local) < 0) {
        std::printf("ERROR on binding in tcp sock");
        kit::NoteWriteError();
        return -1;
    }
    return 0;
}

void DestroySocket() {
    if (m_iDaemonSockFd != -1) {
        close(m_iDaemonSockFd);
        m_iDaemonSockFd = -1;
    }
}

int SendLog(int fd, const std::string &text) {
    const sockaddr_in daemon = MakeAddress(m_uServerIP, m_uServerPort);
    const int sent = static_cast<int>(
        sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr *>(&daemon), sizeof daemon));
    if (sent < 0) {
        std::cout << "Error in sendning log to :" << m_uServerIP << ":" << m_uServerPort << std::endl;
        kit::NoteWriteError();
    }
    return sent;
}

int ReceiveAck(int fd) {
    char buffer[kAckCapacity];
    std::memset(buffer, 0, sizeof buffer);
    sockaddr_in sender;
    socklen_t senderLength = sizeof sender;
    const ssize_t received =
        recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&sender), &senderLength);
    if (received <= 0)
        return 0;
    const unsigned int senderIP = ntohl(sender.sin_addr.s_addr);
    const unsigned short senderPort = ntohs(sender.sin_port);
    const std::string text(buffer, static_cast<size_t>(received));
    std::cout << "Ack received : " << senderIP << ":" << senderPort << "#" << text << std::endl;
    kit::NoteWriteError();
    return 0;
}

int Run() {
    const std::string log(kLogText);
    if (SendLog(m_iDaemonSockFd, log) < 0)
        return -1;

    pollfd entry;
    entry.fd = m_iDaemonSockFd;
    entry.events = POLLIN;
    entry.revents = 0;
    int timeouts = 0;
    while (timeouts < kWaits) {
        const int ready = poll(&entry, 1, kWaitMilliseconds);
        if (ready < 0) {
            std::cout << "poll failed in main loop" << ready << std::endl;
            kit::NoteWriteError();
            return -1;
        }
        if (ready == 0) {
            std::puts("Timeout in poll");
            kit::NoteWriteError();
            timeouts++;
            continue;
        }
        // Readable data counts even when error bits come with it.
        if (entry.revents & POLLIN)
            ReceiveAck(entry.fd);
        else
            std::printf("error in poll");
        kit::NoteWriteError();
        break;
    }
    return 0;
}

// Everything the client says goes to standard output, where callers read it.
// Output that could not be written is a failure (status 1) unless the run
// had already failed with a status of its own. The standard output stream
// stays synchronized with stdio and writes through it, so stdout's error
// flag covers both, and each output is followed by kit::NoteWriteError,
// which keeps the reason of a line that failed as it was written.
int FinishOutput(int status) {
    if (kit::CloseStdout())
        return status;
    return status == 0 ? EXIT_FAILURE : status;
}

} // namespace

int main(int argc, char *argv[]) {
    kit::SetProgramName(argc, argv, "client");
    if (CreateDaemonSocket() == -1)
        return FinishOutput(-1);
    m_uServerIP = ntohl(inet_addr(kDaemonAddress));
    m_uServerPort = kDaemonPort;
    Run();
    DestroySocket();
    return FinishOutput(0);
}
