// SPDX-License-Identifier: MIT
// Compiled into each test program that needs the port, whose environment
// makes the move before the first test.
#include "private_loopback.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool privateLoopback = false;
std::string whyHost = "not tried yet";

std::string Failed(const std::string &what) { return what + ": " + std::strerror(errno); }

bool WriteFile(const char *path, const std::string &text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// A user namespace in which this process is root, mapped to the user it
// is: that gives it the right to make a network namespace, and lets the
// tests' children make theirs. The real ids are asked of the kernel, not
// of a C library that fakeroot may have been preloaded to lie.
bool EnterUserNamespace(std::string &why) {
    const long uid = syscall(SYS_getuid);
    const long gid = syscall(SYS_getgid);
    if (unshare(CLONE_NEWUSER) != 0) {
        why = Failed("no user namespace");
        return false;
    }
    if (!WriteFile("/proc/self/setgroups", "deny") ||
        !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
        !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
        why = Failed("cannot map the user namespace's ids");
        return false;
    }
    return true;
}

bool BringLoopbackUp(std::string &why) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ioctl(fd, SIOCSIFFLAGS, &request) == 0);
    if (!up)
        why = Failed("cannot bring the private loopback up");
    if (fd >= 0)
        close(fd);
    return up;
}

// Root makes the network namespace at once; anybody else through a user
// namespace, which Linux refuses in a chroot and to a process with threads.
bool EnterPrivateLoopback(std::string &why) {
    if (unshare(CLONE_NEWNET) != 0) {
        if (errno != EPERM) {
            why = Failed("no network namespace");
            return false;
        }
        if (!EnterUserNamespace(why))
            return false;
        if (unshare(CLONE_NEWNET) != 0) {
            why = Failed("no network namespace");
            return false;
        }
    }
    return BringLoopbackUp(why);
}

class PrivateLoopback : public testing::Environment {
public:
    void SetUp() override {
        privateLoopback = EnterPrivateLoopback(whyHost);
        if (privateLoopback)
            whyHost.clear();
    }
};

testing::Environment *const environment = testing::AddGlobalTestEnvironment(new PrivateLoopback);

} // namespace

bool OnPrivateLoopback() { return privateLoopback; }

const std::string &WhyOnHostLoopback() { return whyHost; }
