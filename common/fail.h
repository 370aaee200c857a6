// SPDX-License-Identifier: MIT
// How a program that runs threads stops when something fails, on whichever
// thread: a message on standard error, "<program>: <what failed>: <reason>",
// and status 1, or the status that the program gives its trouble.
#ifndef KIT_FAIL_H
#define KIT_FAIL_H

namespace kit {

// Says that `what` failed with the error number `error`, and ends the run.
[[noreturn]] void Fail(const char *what, int error);

// Says "<program>: <message>" and ends the run.
[[noreturn]] void FailSaying(const char *message);

// The status that a failure ends the run with, for a program whose status
// 1 means something else (git-reformats: 2); set before threads start.
void SetFailureStatus(int status);

} // namespace kit

#endif
