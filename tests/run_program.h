// SPDX-License-Identifier: MIT
// Runs one of the kit's programs as a child process, the way a shell would,
// and collects what it wrote and how it ended.
#ifndef KIT_TESTS_RUN_PROGRAM_H
#define KIT_TESTS_RUN_PROGRAM_H

#include <string>
#include <vector>

struct Invocation {
    std::vector<std::string> argv;       // argv[0] is the program's path
    std::string input;                   // written to standard input
    std::string stdinPath;               // when set, standard input is this file instead
    std::string stdoutPath;              // when set, standard output goes to this file
    bool closeStdin = false;             // start with descriptor 0 closed
    bool closeStdout = false;            // start with descriptor 1 closed
    std::vector<std::string> extraEnv;   // NAME=value entries added to the environment
    int fileLimit = -1;                  // when set, the limit on open descriptors
    enum class Network {
        Host,        // this machine's network
        NoLoopback,  // a new network namespace, whose loopback is down
        NoFreePort,  // a new namespace whose one ephemeral port is taken
    } network = Network::Host;
    long deniedSyscall = -1;             // when set, this system call fails with EIO
};

struct Outcome {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;  // standard output
    std::string err;  // standard error
    double seconds = 0;
};

// How to start a program on this machine: in a cross build through the
// emulator, which is then also told the added environment entries, as they
// are meant for the program and not for the emulator.
struct Launch {
    std::vector<std::string> argv;
    std::vector<std::string> extraEnv;
};
Launch PrepareLaunch(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv);

// Status 126 means that the limits or the namespace could not be set up.
Outcome RunProgram(const Invocation &how);

// Whether this process may make network namespaces (root, as in CI).
bool CanIsolateNetwork();

#endif
