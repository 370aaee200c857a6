// SPDX-License-Identifier: MIT
// The check that a program reports output it could not write.
#ifndef KIT_TESTS_WRITE_ERRORS_H
#define KIT_TESTS_WRITE_ERRORS_H

#include "run_program.h"

#include <string>

// Runs `how` with standard output into a full device, whether the failure
// comes at the last flush or already at the line end of a line-buffered
// stream (not under an emulator), and into a closed descriptor; expects each
// time nothing on standard output, "<program>: write error: <reason>" on
// standard error and status 1.
void ExpectWriteErrorsReported(const Invocation &how, const std::string &program);

#endif
