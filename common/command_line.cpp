// SPDX-License-Identifier: MIT
#include "common/command_line.h"

#include "common/close_stdout.h"
#include "common/line_output.h"
#include "common/program_name.h"

#include <sched.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace kit {

void TryHelp(int status) {
    std::fprintf(stderr, "Try '%s --help' for more information.\n", ProgramName());
    std::exit(status);
}

void UsageError(const std::string &problem, int status) {
    Tell(problem);
    TryHelp(status);
}

void ExitAfterOutput(int failure) {
    // Must run before anything else can change errno, which tells why the output just made failed.
    NoteWriteError();
    std::exit(CloseStdout() ? EXIT_SUCCESS : failure);
}

void PrintVersion(const char *version, int failure) {
    std::printf("%s (codeprint kit) %s\n", ProgramName(), version);
    std::fputs("Copyright (c) The codeprint kit authors.\n"
               "License: MIT <https://opensource.org/license/mit>.\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n",
               stdout);
    ExitAfterOutput(failure);
}

int ProcessorsAvailable() {
    cpu_set_t processors;
    // Where the call fails, as when the kernel's mask is larger than cpu_set_t, one processor is
    // assumed, so the result is never below 1.
    if (sched_getaffinity(0, sizeof processors, &processors) != 0)
        return 1;
    return CPU_COUNT(&processors) > 0 ? CPU_COUNT(&processors) : 1;
}

bool ReadJobs(const char *text, long most, int &jobs) {
    char *end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old value would refuse a good
    // number.
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    // No digits leave end at text, and a tail stops it early: "8x" ends at the x. On false, jobs
    // keeps its value.
    if (errno != 0 || end == text || *end != '\0' || n < 1 || n > most)
        return false;
    jobs = static_cast<int>(n);
    return true;
}

} // namespace kit
