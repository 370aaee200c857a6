// SPDX-License-Identifier: MIT
#include "run_program.h"

#include "emulator.h"
#include "loopback.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <thread>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program in a forked child and gathers its output, exit status and resource use. The
// parent opens the files and builds the argument and environment arrays before the fork; the child
// then puts its descriptors, limits, network and processors in place and calls execve. Output goes
// to temporary files, not pipes, so a program may write a lot before the parent, which is waiting
// for it to end, reads anything. A failed step throws in the parent; in the child it becomes
// status 126 for the set-up or 127 for execve.
extern char **environ;

namespace {

// Owns a descriptor, so that no error path leaks it.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    // A copy would close the same number twice, the second time perhaps a descriptor opened in
    // between.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void Throw(const std::string &what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

int TemporaryFile() {
    char name[] = "/tmp/kit-test-XXXXXX";
    const int fd = mkostemp(name, O_CLOEXEC);
    if (fd < 0)
        Throw("mkostemp");
    // Without its name the file lasts as long as a descriptor to it is open, so nothing is left to
    // delete however the test ends.
    unlink(name);
    return fd;
}

// No mode is passed to open, so `flags` must not contain O_CREAT.
int OpenOrThrow(const std::string &path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        Throw("cannot open " + path);
    return fd;
}

std::string ReadAll(int fd) {
    std::string text;
    char chunk[65536];
    // The child wrote through a duplicate of this descriptor, which shares its offset: that now
    // stands at the end of the output.
    if (lseek(fd, 0, SEEK_SET) < 0)
        Throw("lseek");
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<size_t>(n));
    if (n < 0)
        Throw("read");
    return text;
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
    return holder >= 0 && bind(holder, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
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
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

std::string NameOf(const std::string &entry) { return entry.substr(0, entry.find('=')); }

// Splits at the first equals sign, so the value of "ASAN_OPTIONS=verify_asan_link_order=0" is
// "verify_asan_link_order=0". An entry without one is all name and has an empty value.
std::string ValueOf(const std::string &entry) {
    const std::size_t equals = entry.find('=');
    return equals == std::string::npos ? "" : entry.substr(equals + 1);
}

// The fault shim's settings, which a test sets or leaves unset on purpose.
bool IsTestsOwn(const std::string &name) { return name.rfind("KIT_", 0) == 0; }

// ASAN_OPTIONS, TSAN_OPTIONS, UBSAN_OPTIONS, ...
bool IsSanitizerOptions(const std::string &name) {
    const std::string suffix = "SAN_OPTIONS";
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// `inherited` with the `added` entries merged in (see Launch).
std::vector<std::string> Merged(const std::vector<std::string> &inherited, const std::vector<std::string> &added) {
    std::vector<std::string> env;
    for (const std::string &entry : inherited)
        if (!IsTestsOwn(NameOf(entry)))
            env.push_back(entry);
    for (const std::string &entry : added) {
        const std::string name = NameOf(entry);
        auto same = std::find_if(env.begin(), env.end(), [&](const std::string &e) { return NameOf(e) == name; });
        if (same == env.end())
            env.push_back(entry);
        else if (name == "LD_PRELOAD")
            *same = entry + ":" + ValueOf(*same);
        else if (IsSanitizerOptions(name))
            same->append(":").append(ValueOf(entry));
        else
            *same = entry;
    }
    return env;
}

// Narrows this process to the first `count` processors that it may run on;
// false when it may run on fewer.
bool KeepProcessors(int count) {
    cpu_set_t allowed, kept;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    CPU_ZERO(&kept);
    // If processors 2, 3 and 5 are allowed and two are wanted, 2 and 3 are kept.
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&kept) < count; cpu++)
        if (CPU_ISSET(cpu, &allowed))
            CPU_SET(cpu, &kept);
    return CPU_COUNT(&kept) == count && sched_setaffinity(0, sizeof kept, &kept) == 0;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void StartChild(const Invocation &how, unsigned alarmSeconds, int in, int out, int err, const char *path,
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
    if (!how.directory.empty() && chdir(how.directory.c_str()) != 0)
        _exit(126);
    if (how.fileLimit >= 0) {
        // The program starts with its standard streams alone, so that the
        // limit leaves it the same room whatever this process holds.
        rlimit old;
        const long until =
            getrlimit(RLIMIT_NOFILE, &old) == 0 && old.rlim_cur < 65536 ? static_cast<long>(old.rlim_cur) : 65536;
        for (long fd = 3; fd < until; fd++)
            close(static_cast<int>(fd));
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
    if (how.processors > 0 && !KeepProcessors(how.processors))
        _exit(126);
    // Ignored signals stay ignored across exec: the program starts with the
    // defaults, whatever this process or the build environment ignores.
    for (int sig : {SIGPIPE, SIGALRM, SIGINT, SIGTERM})
        signal(sig, SIG_DFL);
    // The alarm outlives exec, and its signal ends the program.
    if (alarmSeconds > 0)
        alarm(alarmSeconds);
    execve(path, argv, envp);
    _exit(127);
}

} // namespace

// The loader splits LD_PRELOAD at blanks and colons, which a checkout's
// path may hold: such a shim is reached through a link of a plain name,
// in a folder of this process's own, removed when it ends.
struct ShimLink {
    std::string folder, link;
    ~ShimLink() {
        if (!link.empty())
            unlink(link.c_str());
        if (!folder.empty())
            rmdir(folder.c_str());
    }
};

std::string PreloadableShim() {
    static ShimLink shim;
    static const std::string path = [] {
        const std::string real = FAULT_SHIM_PATH;
        if (real.find_first_of(" \t\n:") == std::string::npos)
            return real;
        char folder[] = "/tmp/kit-fault-shim-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            Throw("mkdtemp");
        shim.folder = folder;
        const std::string link = shim.folder + "/libfault_shim.so";
        if (symlink(real.c_str(), link.c_str()) != 0)
            Throw("symlink");
        shim.link = link;
        return link;
    }();
    return path;
}

std::vector<std::string> FaultShimEnvironment(const std::vector<std::string> &faults) {
    std::vector<std::string> env = faults;
    env.push_back("LD_PRELOAD=" + PreloadableShim());
    // In a sanitizer build the shim is loaded ahead of the sanitizer's
    // runtime, which would refuse to start.
    env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    return env;
}

// The pointers borrow from `strings`, which must outlive them unchanged. The const_cast only suits
// execve's signature.
std::vector<char *> CStrings(const std::vector<std::string> &strings) {
    std::vector<char *> pointers;
    for (const std::string &s : strings)
        pointers.push_back(const_cast<char *>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Carries on after a partial write. An error ends it without telling how much was written; with n
// of 0 it returns true and writes nothing.
bool WriteAll(int fd, const char *data, std::size_t n) {
    for (std::size_t done = 0; done < n;) {
        const ssize_t w = write(fd, data + done, n - done);
        if (w <= 0)
            return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

std::string BaseName(const std::string &path) { return path.substr(path.rfind('/') + 1); }

Launch PrepareLaunch(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv) {
    // The macro holds the emulator's arguments, each with its comma, or nothing, in which case the
    // first element is the null pointer.
    static const char *const emulator[] = {KIT_EMULATOR_ARGS nullptr};
    Launch launch;
    for (char **e = environ; *e; e++)
        launch.env.push_back(*e);
    if (emulator[0] == nullptr) {
        launch.argv = argv;
        launch.env = Merged(launch.env, extraEnv);
        return launch;
    }
    for (const char *const *arg = emulator; *arg; arg++)
        launch.argv.push_back(*arg);
    // What this process inherited and the emulator keeps for itself: a
    // preloaded library for this processor would not even load there.
    for (const std::string &entry : launch.env) {
        if (IsTestsOwn(NameOf(entry)) || NameOf(entry) == "LD_PRELOAD") {
            launch.argv.push_back("-U");
            launch.argv.push_back(NameOf(entry));
        }
    }
    // Merged with nothing inherited, so that a name is passed once even if both the test and the
    // fault shim set it.
    for (const std::string &entry : Merged({}, extraEnv)) {
        launch.argv.push_back("-E");
        launch.argv.push_back(entry);
    }
    launch.argv.insert(launch.argv.end(), argv.begin(), argv.end());
    return launch;
}

Outcome RunProgramFedByPipe(Invocation how, const std::function<void(int fd)> &feed) {
    signal(SIGPIPE, SIG_IGN);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        Throw("pipe2");
    // The pipe holds a limited amount and RunProgram blocks until the program ends, so feeding
    // needs its own thread. `feed` must leave the descriptor open, as it is closed here, and must
    // not throw, which would end the test program.
    std::thread writer([&] {
        feed(pipeFds[1]);
        close(pipeFds[1]);
    });
    how.stdinPath = "/dev/fd/" + std::to_string(pipeFds[0]);
    const Outcome run = RunProgram(how);
    // A writer still blocked on a program that ended early is let go.
    close(pipeFds[0]);
    writer.join();
    return run;
}

bool RunsUnderEmulator() { return PrepareLaunch({"program"}, {}).argv.size() > 1; }

// Tells how this test program itself was compiled. The nested condition keeps __has_feature away
// from preprocessors that do not know it.
bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#endif
#endif
    return false;
}

bool SlowedDown() { return Sanitized() || RunsUnderEmulator(); }

int ProcessorsAvailable() {
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}

bool CanIsolateNetwork() {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(unshare(CLONE_NEWNET) == 0 ? 0 : 1);
    int wstatus = 0;
    return pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
}

Outcome RunProgram(const Invocation &how) {
    const Descriptor in(how.stdinPath.empty() ? TemporaryFile() : OpenOrThrow(how.stdinPath, O_RDONLY));
    if (how.stdinPath.empty()) {
        if (!WriteAll(in.get(), how.input.data(), how.input.size()))
            Throw("write to temporary file");
        // The child shares this offset and would otherwise start reading at the end of its input.
        if (lseek(in.get(), 0, SEEK_SET) < 0)
            Throw("lseek");
    }
    // Opened without O_CREAT or O_TRUNC: the file must exist, and old content beyond what the
    // program writes stays.
    const Descriptor out(how.stdoutPath.empty() ? TemporaryFile() : OpenOrThrow(how.stdoutPath, O_WRONLY));
    const Descriptor err(TemporaryFile());

    std::vector<std::string> extraEnv = how.extraEnv;
    if (!how.faults.empty()) {
        const std::vector<std::string> shim = FaultShimEnvironment(how.faults);
        extraEnv.insert(extraEnv.end(), shim.begin(), shim.end());
    }
    // In a sanitizer build stdbuf's library is loaded ahead of the
    // sanitizer's runtime, which would refuse to start.
    if (how.lineBuffered)
        extraEnv.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    std::vector<std::string> command = how.argv;
    if (how.lineBuffered) {
        if (RunsUnderEmulator())
            throw std::runtime_error("stdbuf cannot reach a program under an emulator");
        command.insert(command.begin(), {"/usr/bin/stdbuf", "-oL"});
    }
    Launch launch = PrepareLaunch(command, extraEnv);
    // Copied before argv[0] may be replaced, since execve needs the real file.
    const std::string path = launch.argv[0];
    if (how.argv0 != nullptr) {
        // An emulator is told the program's argv[0] with -0, before the
        // program's path, which ends its own options.
        if (RunsUnderEmulator())
            launch.argv.insert(launch.argv.end() - static_cast<std::ptrdiff_t>(command.size()), {"-0", how.argv0});
        else
            launch.argv[0] = how.argv0;
    }
    const std::vector<char *> argv = CStrings(launch.argv);
    const std::vector<char *> envp = CStrings(launch.env);
    // A limit of 0 stays 0 and sets no alarm; the default 10 becomes 100 when slowed down.
    const unsigned alarmSeconds = how.secondsLimit * (SlowedDown() ? 10 : 1);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        Throw("fork");
    if (pid == 0)
        StartChild(how, alarmSeconds, in.get(), out.get(), err.get(), path.c_str(), argv.data(), envp.data());

    int wstatus = 0;
    rusage usage{};
    // wait4 gives this child's own resource use, which getrusage would add up over the children
    // waited for so far.
    while (wait4(pid, &wstatus, 0, &usage) < 0) {
        if (errno != EINTR)
            Throw("wait4");
    }
    Outcome result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.peakKiB = usage.ru_maxrss;
    // A program ended by its alarm, signal 14, reports 142.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    if (how.stdoutPath.empty())
        result.out = ReadAll(out.get());
    result.err = ReadAll(err.get());
    return result;
}
