// SPDX-License-Identifier: MIT
// What the programs that take options share on their command lines: the
// way a usage error ends the run, the end of --help and --version, and
// the default number of jobs. Each program says which status its usage
// errors and write errors end with.
#ifndef KIT_COMMAND_LINE_H
#define KIT_COMMAND_LINE_H

#include <string>

namespace kit {

// "Try '<program> --help' for more information.", and the run ends with
// `status`.
[[noreturn]] void TryHelp(int status);

// "<program>: <problem>", then as TryHelp.
[[noreturn]] void UsageError(const std::string &problem, int status);

// Ends the run after the help or the version: status 0 where it was
// written, else a write error and `failure`.
[[noreturn]] void ExitAfterOutput(int failure);

// The version lines that every program of the kit prints, then as
// ExitAfterOutput.
[[noreturn]] void PrintVersion(const char *version, int failure);

// How many processors this process may run on: the default number of jobs.
int ProcessorsAvailable();

// A number of jobs, from 1 to `most`, written in decimal; false when the
// text is none such.
bool ReadJobs(const char *text, long most, int &jobs);

} // namespace kit

#endif
