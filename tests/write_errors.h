// SPDX-License-Identifier: MIT
// The check that a program reports output it could not write.
#ifndef KIT_TESTS_WRITE_ERRORS_H
#define KIT_TESTS_WRITE_ERRORS_H

#include "run_program.h"

#include <string>

// Runs `how` with standard output into a full device, whether the failure
// comes at the last flush or already at the line end of a line-buffered
// stream (not under an emulator); into a closed descriptor; into a
// descriptor whose close fails with EIO; and into a full device once more,
// run by another name, by an empty name and by a name that ends in a slash.
// Expects each time nothing on standard output, status 1 and
// "<name>: write error: <reason>" on standard error, the name being the one
// that the program was run by, or `builtInName` where that is empty. The
// program's output must be held in stdio's buffer until its end where
// nothing asks for lines. Returns what it could not try here, for the test
// to say when it skips it; "" when it tried all.
std::string ExpectWriteErrorsReported(const Invocation &how, const std::string &builtInName);

#endif
