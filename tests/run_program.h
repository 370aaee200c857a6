// SPDX-License-Identifier: MIT
// Runs one of the kit's programs as a child process, the way a shell would,
// and collects what it wrote and how it ended.
#ifndef KIT_TESTS_RUN_PROGRAM_H
#define KIT_TESTS_RUN_PROGRAM_H

#include <functional>
#include <string>
#include <vector>

struct Invocation {
    std::vector<std::string> argv;     // argv[0] is the program's path
    const char *argv0 = nullptr;       // when set, the argv[0] that the program gets
                                       // instead of its path ("" included)
    std::string input;                 // written to standard input
    std::string stdinPath;             // when set, standard input is this file instead
    std::string stdoutPath;            // when set, standard output goes to this file
    std::string directory;             // when set, the program runs in this folder
    bool closeStdin = false;           // start with descriptor 0 closed
    bool closeStdout = false;          // start with descriptor 1 closed
    bool lineBuffered = false;         // standard output line-buffered, through
                                       // stdbuf -oL (not under an emulator)
    std::vector<std::string> extraEnv; // NAME=value entries added to the environment
    std::vector<std::string> faults;   // when set, the fault shim is preloaded with
                                       // these settings (see fault_shim/)
    int fileLimit = -1;                // when set, the limit on open descriptors, and none but
                                       // the standard streams open
    enum class Network {
        Host,       // the test's own network
        NoLoopback, // a new network namespace, whose loopback is down
        NoFreePort, // a new namespace whose one ephemeral port is taken
    } network = Network::Host;
    long deniedSyscall = -1;    // when set, this system call fails with EIO
    int processors = 0;         // when set, runs on this many processors, the
                                // first that this process may run on
    unsigned secondsLimit = 10; // killed by SIGALRM after this long, ten times
                                // as long where SlowedDown(); 0: never. A
                                // program that hangs fails its test then,
                                // not at CTest's time-out
};

struct Outcome {
    int status = -1;       // exit status, or 128 + signal number
    std::string out;       // standard output
    std::string err;       // standard error
    double seconds = 0;    // wall time
    double cpuSeconds = 0; // processor time, user and system
    long peakKiB = 0;      // the most memory that it held at once (resident)
};

// How to start a program on this machine, and its environment: this
// process's with the added entries. An inherited LD_PRELOAD (eatmydata,
// fakeroot) is kept behind an added one, so that both load; sanitizer
// options are joined, the added ones last, so that they win; the fault
// shim's settings (KIT_*) come from the test alone. In a cross build the
// program starts through the emulator, which is told the program's
// environment, as it is meant for the program and not for the emulator.
struct Launch {
    std::vector<std::string> argv;
    std::vector<std::string> env;
};
Launch PrepareLaunch(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv);

// The environment entries that load the fault shim (fault_shim/) into a
// program with these settings: for PrepareLaunch's extraEnv.
std::vector<std::string> FaultShimEnvironment(const std::vector<std::string> &faults);

// The strings as the null-terminated array that execve and posix_spawn take.
std::vector<char *> CStrings(const std::vector<std::string> &strings);

// Writes all n bytes at `data` to fd, as into a program's standard input;
// false when the reader went away.
bool WriteAll(int fd, const char *data, std::size_t n);

// The last part of a path: the name that a program run from there gives
// itself in its messages.
std::string BaseName(const std::string &path);

// Status 126 means that the limits or the namespace could not be set up.
Outcome RunProgram(const Invocation &how);

// RunProgram with standard input on a pipe, into which `feed` writes from a
// thread of its own; the pipe is closed after it. A write to the pipe once
// the program has gone fails rather than end the test program.
Outcome RunProgramFedByPipe(Invocation how, const std::function<void(int fd)> &feed);

// Whether the programs under test run under an emulator (a cross build).
bool RunsUnderEmulator();

// Whether the programs run under AddressSanitizer or ThreadSanitizer, which
// slow them down and keep memory that they free.
bool Sanitized();

// Whether an emulator or a sanitizer slows the programs down.
bool SlowedDown();

// How many processors this process may run on.
int ProcessorsAvailable();

// Whether this process may make network namespaces: as root, or inside a
// user namespace of its own (see private_loopback.h).
bool CanIsolateNetwork();

#endif
