#include "run_program.h"

#include "emulator.h"
#include "loopback.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

int TemporaryFile() {
    char name[] = "/tmp/kit-test-XXXXXX";
    const int fd = mkostemp(name, O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("mkostemp failed");
    unlink(name);
    return fd;
}

std::string ReadAll(int fd) {
    std::string text;
    char chunk[65536];
    lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<size_t>(n));
    close(fd);
    return text;
}

void WriteAll(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            throw std::runtime_error("write to temporary file failed");
        done += static_cast<size_t>(n);
    }
}

// Narrows this network namespace's ephemeral ports to one and binds it, so
// that no socket can be given a port of the system's choosing.
bool TakeTheOnlyEphemeralPort() {
    const char range[] = "40000 40000";
    const int fd = open("/proc/sys/net/ipv4/ip_local_port_range", O_WRONLY);
    if (fd < 0 || write(fd, range, sizeof range - 1) != static_cast<ssize_t>(sizeof range - 1))
        return false;
    close(fd);
    const int holder = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in address = LoopbackAddress(40000);
    return holder >= 0 &&
           bind(holder, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

// Makes the kernel refuse one system call with EIO from here on.
bool DenySyscall(long number) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(number), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void StartChild(const Invocation &how, int in, int out, int err,
                             char *const *argv, char *const *envp) {
    if (how.closeStdin)
        close(0);
    else
        dup2(in, 0);
    if (how.closeStdout)
        close(1);
    else
        dup2(out, 1);
    dup2(err, 2);
    if (how.fileLimit >= 0) {
        const rlimit limit = {static_cast<rlim_t>(how.fileLimit), static_cast<rlim_t>(how.fileLimit)};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            _exit(126);
    }
    if (how.network != Invocation::Network::Host && unshare(CLONE_NEWNET) != 0)
        _exit(126);
    if (how.network == Invocation::Network::NoFreePort && !TakeTheOnlyEphemeralPort())
        _exit(126);
    if (how.deniedSyscall >= 0 && !DenySyscall(how.deniedSyscall))
        _exit(126);
    execve(argv[0], argv, envp);
    _exit(127);
}

} // namespace

Launch PrepareLaunch(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv) {
    static const char *const emulator[] = {KIT_EMULATOR_ARGS nullptr};
    if (emulator[0] == nullptr)
        return {argv, extraEnv};
    Launch launch;
    for (const char *const *arg = emulator; *arg; arg++)
        launch.argv.push_back(*arg);
    for (const std::string &entry : extraEnv) {
        launch.argv.push_back("-E");
        launch.argv.push_back(entry);
    }
    launch.argv.insert(launch.argv.end(), argv.begin(), argv.end());
    return launch;
}

bool CanIsolateNetwork() {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(unshare(CLONE_NEWNET) == 0 ? 0 : 1);
    int wstatus = 0;
    return pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus) &&
           WEXITSTATUS(wstatus) == 0;
}

Outcome RunProgram(const Invocation &how) {
    int in = -1;
    if (!how.stdinPath.empty()) {
        in = open(how.stdinPath.c_str(), O_RDONLY | O_CLOEXEC);
    } else {
        in = TemporaryFile();
        WriteAll(in, how.input);
        lseek(in, 0, SEEK_SET);
    }
    if (in < 0)
        throw std::runtime_error("cannot open " + how.stdinPath);
    const int out = how.stdoutPath.empty() ? TemporaryFile()
                                           : open(how.stdoutPath.c_str(), O_WRONLY | O_CLOEXEC);
    const int err = TemporaryFile();
    if (out < 0)
        throw std::runtime_error("cannot open " + how.stdoutPath);

    const Launch launch = PrepareLaunch(how.argv, how.extraEnv);
    std::vector<char *> argv;
    for (const std::string &arg : launch.argv)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    // The added entries come first, so that they win over inherited ones.
    std::vector<char *> envp;
    for (const std::string &entry : launch.extraEnv)
        envp.push_back(const_cast<char *>(entry.c_str()));
    for (char **e = environ; *e; e++)
        envp.push_back(*e);
    envp.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0)
        StartChild(how, in, out, err, argv.data(), envp.data());

    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0) {
    }
    Outcome result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    close(in);
    if (how.stdoutPath.empty())
        result.out = ReadAll(out);
    else
        close(out);
    result.err = ReadAll(err);
    return result;
}
