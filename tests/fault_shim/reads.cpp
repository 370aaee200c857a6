// SPDX-License-Identifier: MIT
// Reads, opens, closes and file status, made to fail, come short, or say
// what some file systems say:
//   KIT_FILL_DESCRIPTORS=1      once the program is loaded, every descriptor
//                               that the limit allows is taken
//   KIT_READ_FAIL_AFTER=N       reads of standard input fail with EIO once
//                               N bytes have been read
//   KIT_READ_FAIL_FILE=NAME     with KIT_READ_FAIL_AFTER, the file opened by
//                               a name that ends in NAME fails so instead,
//                               until its descriptor is closed
//   KIT_READ_EINTR_AT=N         the N-th read of standard input fails with
//                               EINTR, reading nothing
//   KIT_READ_EINTR_EVERY=N      every N-th read, of any descriptor, fails
//                               with EINTR, reading nothing
//   KIT_READ_SHORT=N            every read, of any descriptor, gives at
//                               most N bytes, as reads of /proc, FUSE with
//                               direct I/O and some network file systems do
//   KIT_STAT_SIZE=N             stat says that every regular file holds N
//                               bytes, as FUSE file systems may
//   KIT_STATFS_TYPE=N           statfs says that every file system is of
//                               type N (0x65735546: FUSE)
//   KIT_FAIL_CLOSE_STDOUT=1     close of standard output closes it, then
//                               fails with EIO, as some file systems do
//   KIT_LIBRARY_OPENS_AT=NAME   once the file opened by a name that ends in
//   KIT_LIBRARY_DESCRIPTORS=N   NAME is open, N descriptors more are taken
//                               and kept, as a library may open some of its
//                               own (a sanitizer's report, say)
#include "shim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

using fault_shim::RealFunction;
using fault_shim::Setting;

namespace fault_shim {

std::atomic<int> inputAwaited{0};

} // namespace fault_shim

namespace {

struct Settings {
    long readFailAfter;
    int readInterruptedAt;
    const char *readFailFile;
    int readInterruptedEvery;
    long readShort;
    long statSize;
    long statfsType;
    const char *libraryOpensAt;
    long libraryDescriptors;
} settings;

__attribute__((constructor)) void ReadSettings() {
    const char *type = std::getenv("KIT_STATFS_TYPE");
    settings = Settings{Setting("KIT_READ_FAIL_AFTER"),
                        Setting("KIT_READ_EINTR_AT"),
                        std::getenv("KIT_READ_FAIL_FILE"),
                        Setting("KIT_READ_EINTR_EVERY"),
                        Setting("KIT_READ_SHORT"),
                        Setting("KIT_STAT_SIZE"),
                        type ? std::strtol(type, nullptr, 0) : 0,
                        std::getenv("KIT_LIBRARY_OPENS_AT"),
                        Setting("KIT_LIBRARY_DESCRIPTORS")};
}

// The dynamic loader needs a free descriptor to load the program's
// libraries, so a descriptor limit alone cannot leave the program none: the
// table is filled here, after loading, before main.
__attribute__((constructor)) void FillDescriptors() {
    if (Setting("KIT_FILL_DESCRIPTORS"))
        while (dup(2) >= 0) {
        }
}

// read and __read_chk are one family of calls: one count, whichever entry
// a build calls.
long delivered = 0;
int stdinReads = 0;
std::atomic<long> reads{0};
// The descriptor whose reads fail once KIT_READ_FAIL_AFTER bytes are read:
// standard input, or the file that KIT_READ_FAIL_FILE names.
std::atomic<int> failingFd{0};

// Counts what the failing descriptor delivered; fails once the limit is
// reached, or when the read is one to be interrupted. `read` reads at most
// the length that it is given.
template <typename Read> ssize_t ReadOrFail(int fd, size_t length, Read read) {
    const long failAfter = settings.readFailAfter;
    const int interruptedAt = settings.readInterruptedAt;
    if (fd == 0 && ++stdinReads == interruptedAt) {
        errno = EINTR;
        return -1;
    }
    if (settings.readInterruptedEvery > 0 && ++reads % settings.readInterruptedEvery == 0) {
        errno = EINTR;
        return -1;
    }
    if (settings.readShort > 0 && length > static_cast<size_t>(settings.readShort))
        length = static_cast<size_t>(settings.readShort);
    if (fd != failingFd.load())
        return read(length);
    if (failAfter > 0 && delivered >= failAfter) {
        errno = EIO;
        return -1;
    }
    fault_shim::inputAwaited = 1;
    const ssize_t n = read(length);
    fault_shim::inputAwaited = 0;
    if (n > 0)
        delivered += n;
    return n;
}

bool EndsIn(const char *path, const char *ending) {
    const std::size_t length = std::strlen(path), end = std::strlen(ending);
    return length >= end && std::strcmp(path + length - end, ending) == 0;
}

// A word, not a bool: riscv64 exchanges a byte only through libatomic,
// which the shim does not load.
std::atomic<int> libraryOpened{0};

// Notes the descriptor of the file that KIT_READ_FAIL_FILE names, and
// takes what KIT_LIBRARY_DESCRIPTORS says once the file that
// KIT_LIBRARY_OPENS_AT names is open.
int NoteOpened(const char *path, int fd) {
    if (fd >= 0 && settings.readFailFile != nullptr && EndsIn(path, settings.readFailFile))
        failingFd = fd;
    if (fd >= 0 && settings.libraryOpensAt != nullptr && EndsIn(path, settings.libraryOpensAt) &&
        libraryOpened.exchange(1) == 0)
        for (long i = 0; i < settings.libraryDescriptors; i++)
            (void)dup(fd);
    return fd;
}

// Opens through the C library's function `which`, with the mode that
// follows the flags where they create a file.
int OpenThrough(const char *which, const char *path, int flags, va_list rest) {
    const mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(rest, int)) : 0;
    using Open = int (*)(const char *, int, ...);
    return NoteOpened(path, fault_shim::Real<Open>(which)(path, flags, mode));
}

// What stat says, with the size that KIT_STAT_SIZE gives a regular file.
template <typename Status> int StatOrLie(int result, Status *status) {
    if (result == 0 && settings.statSize > 0 && S_ISREG(status->st_mode))
        status->st_size = settings.statSize;
    return result;
}

// What statfs says, with the type that KIT_STATFS_TYPE gives.
template <typename Status> int StatfsOrLie(int result, Status *status) {
    if (result == 0 && settings.statfsType != 0)
        status->f_type = static_cast<decltype(status->f_type)>(settings.statfsType);
    return result;
}

} // namespace

// open and its family, whichever a build calls: the file offset's width
// (open64), or a fortified check of the flags (__open_2).
extern "C" int open(const char *path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const int fd = OpenThrough("open", path, flags, rest);
    va_end(rest);
    return fd;
}

extern "C" int open64(const char *path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const int fd = OpenThrough("open64", path, flags, rest);
    va_end(rest);
    return fd;
}

extern "C" int __open_2(const char *path, int flags) {
    using Open = int (*)(const char *, int);
    static std::atomic<Open> cachedOpen{nullptr};
    const Open real = RealFunction(cachedOpen, "__open_2");
    return NoteOpened(path, real(path, flags));
}

extern "C" int __open64_2(const char *path, int flags) {
    using Open = int (*)(const char *, int);
    static std::atomic<Open> cachedOpen{nullptr};
    const Open real = RealFunction(cachedOpen, "__open64_2");
    return NoteOpened(path, real(path, flags));
}

extern "C" ssize_t read(int fd, void *buffer, size_t length) {
    using Read = ssize_t (*)(int, void *, size_t);
    static std::atomic<Read> cachedRead{nullptr};
    const Read real = RealFunction(cachedRead, "read");
    return ReadOrFail(fd, length, [&](size_t most) { return real(fd, buffer, most); });
}

extern "C" ssize_t __read_chk(int fd, void *buffer, size_t length, size_t size) {
    using ReadChk = ssize_t (*)(int, void *, size_t, size_t);
    static std::atomic<ReadChk> cachedReadChk{nullptr};
    const ReadChk real = RealFunction(cachedReadChk, "__read_chk");
    return ReadOrFail(fd, length, [&](size_t most) { return real(fd, buffer, most, size); });
}

// stat and statfs, with the widths of their records that a build calls.
// (Where a build calls them by other names, as a 32-bit build with 64-bit
// times does, nothing is changed.)
extern "C" int stat(const char *path, struct stat *status) {
    using Stat = int (*)(const char *, struct stat *);
    static std::atomic<Stat> cachedStat{nullptr};
    return StatOrLie(RealFunction(cachedStat, "stat")(path, status), status);
}

extern "C" int stat64(const char *path, struct stat64 *status) {
    using Stat = int (*)(const char *, struct stat64 *);
    static std::atomic<Stat> cachedStat{nullptr};
    return StatOrLie(RealFunction(cachedStat, "stat64")(path, status), status);
}

extern "C" int statfs(const char *path, struct statfs *status) {
    using Statfs = int (*)(const char *, struct statfs *);
    static std::atomic<Statfs> cachedStatfs{nullptr};
    return StatfsOrLie(RealFunction(cachedStatfs, "statfs")(path, status), status);
}

extern "C" int statfs64(const char *path, struct statfs64 *status) {
    using Statfs = int (*)(const char *, struct statfs64 *);
    static std::atomic<Statfs> cachedStatfs{nullptr};
    return StatfsOrLie(RealFunction(cachedStatfs, "statfs64")(path, status), status);
}

extern "C" int close(int fd) {
    using Close = int (*)(int);
    static std::atomic<Close> cachedClose{nullptr};
    const Close real = RealFunction(cachedClose, "close");
    // The failing file's number may go to another file once it is closed,
    // on another thread at once: it is let go before the close, so that a
    // number just taken again by the failing file is never let go.
    int failing = fd;
    if (settings.readFailFile != nullptr)
        failingFd.compare_exchange_strong(failing, -1);
    const int result = real(fd);
    if (result == 0 && fd == STDOUT_FILENO && Setting("KIT_FAIL_CLOSE_STDOUT")) {
        errno = EIO;
        return -1;
    }
    return result;
}
