// SPDX-License-Identifier: MIT
// How a program that runs threads stops when something fails, on whichever
// thread: a message on standard error, "<program>: <what failed>: <reason>",
// and status 1.
#ifndef KIT_FAIL_H
#define KIT_FAIL_H

namespace kit {

// Says that `what` failed with the error number `error`, and ends the run.
[[noreturn]] void Fail(const char *what, int error);

} // namespace kit

#endif
