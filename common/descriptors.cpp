// SPDX-License-Identifier: MIT
#include "common/descriptors.h"

#include "common/fail.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace kit {
namespace {

// Counts the descriptors open now, the one that reads the count aside;
// where /proc cannot be read, tries each number below `limit` (or below
// 65536, past which a limit leaves more than a run can use).
long DescriptorsOpen(long limit) {
    if (DIR *fds = opendir("/proc/self/fd")) {
        long count = 0;
        while (const dirent *entry = readdir(fds))
            if (entry->d_name[0] != '.')
                count++;
        closedir(fds);
        return count - 1;
    }
    long count = 0;
    for (long fd = 0; fd < limit && fd < 65536; fd++)
        if (fcntl(static_cast<int>(fd), F_GETFD) >= 0)
            count++;
    return count;
}

} // namespace

void KeepStandardStreamsOpen() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (opened != fd) {
            const int error = opened < 0 ? errno : EBADF;
            Fail("/dev/null", error);
        }
    }
}

int DescriptorsFree() {
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > INT_MAX)
        return INT_MAX;
    const long soft = static_cast<long>(limit.rlim_cur);
    const long free = soft - DescriptorsOpen(soft);
    return free > 0 ? static_cast<int>(free) : 0;
}

} // namespace kit
