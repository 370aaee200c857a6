// SPDX-License-Identifier: MIT
// Polls, as the client waits for its answer, made to fail, time out or
// see errors:
//   KIT_POLL_FAIL_AT=N          the N-th poll call fails with ENOMEM
//   KIT_POLL_NOT_READABLE_AT=N  the N-th poll call reports POLLERR alone
//   KIT_POLL_TIME_OUT_FIRST=N   the first N poll calls time out at once,
//                               reporting nothing ready
//   KIT_POLL_ADD_ERROR=1        every poll call that reports a descriptor
//                               ready also reports POLLERR on it
//   KIT_POLL_EINTR_AT=N         the N-th poll call fails with EINTR, as when a
//                               signal interrupts it
#include "shim.h"

#include <poll.h>

#include <cerrno>

using fault_shim::RealFunction;
using fault_shim::Setting;

namespace {

// poll and __poll_chk are one family of calls: one count, whichever entry
// a build calls.
int pollCalls = 0;

// Fails the poll calls that the settings name; else calls `poll`.
template <typename Poll> int PollOrFail(pollfd *fds, nfds_t count, Poll poll) {
    const int calls = ++pollCalls;
    if (calls <= Setting("KIT_POLL_TIME_OUT_FIRST")) {
        for (nfds_t i = 0; i < count; i++)
            fds[i].revents = 0;
        return 0;
    }
    if (calls == Setting("KIT_POLL_FAIL_AT")) {
        errno = ENOMEM;
        return -1;
    }
    if (calls == Setting("KIT_POLL_EINTR_AT")) {
        errno = EINTR;
        return -1;
    }
    if (calls == Setting("KIT_POLL_NOT_READABLE_AT")) {
        for (nfds_t i = 0; i < count; i++)
            fds[i].revents = 0;
        fds[0].revents = POLLERR;
        return 1;
    }
    const int ready = poll();
    if (ready > 0 && Setting("KIT_POLL_ADD_ERROR")) {
        for (nfds_t i = 0; i < count; i++)
            if (fds[i].revents != 0)
                fds[i].revents |= POLLERR;
    }
    return ready;
}

} // namespace

extern "C" int poll(pollfd *fds, nfds_t count, int timeout) {
    using Poll = int (*)(pollfd *, nfds_t, int);
    static std::atomic<Poll> cachedPoll{nullptr};
    const Poll real = RealFunction(cachedPoll, "poll");
    return PollOrFail(fds, count, [&] { return real(fds, count, timeout); });
}

// What a fortified build calls in place of poll where it cannot prove the
// array large enough.
extern "C" int __poll_chk(pollfd *fds, nfds_t count, int timeout, size_t size) {
    using PollChk = int (*)(pollfd *, nfds_t, int, size_t);
    static std::atomic<PollChk> cachedPollChk{nullptr};
    const PollChk real = RealFunction(cachedPollChk, "__poll_chk");
    return PollOrFail(fds, count, [&] { return real(fds, count, timeout, size); });
}
