// SPDX-License-Identifier: MIT
// How codeprint stops when something fails, on whichever thread: a message
// on standard error, "<program>: <what failed>: <reason>", and status 1.
#ifndef CODEPRINT_FAIL_H
#define CODEPRINT_FAIL_H

// The name that the messages give the program: the one it was run by, once
// main has set it.
extern const char *programName;

// Says that `what` failed with the error number `error`, and ends the run.
[[noreturn]] void Fail(const char *what, int error);

#endif
