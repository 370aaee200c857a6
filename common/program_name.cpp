// SPDX-License-Identifier: MIT
#include "common/program_name.h"

#include <errno.h>

#include <cstring>

namespace kit {
namespace {

// Keeps a bare pointer into argv[0] or to builtIn, not a copy, so that string must outlive every
// later ProgramName call.
const char *programName = nullptr;

} // namespace

void SetProgramName(int argc, char *argv[], const char *builtIn) {
    programName = builtIn;
    if (argc < 1 || argv[0] == nullptr)
        return;
    const char *slash = std::strrchr(argv[0], '/');
    const char *name = slash ? slash + 1 : argv[0];
    // From "bin/" nothing follows the slash, so builtIn stays.
    if (*name)
        programName = name;
}

const char *ProgramName() { return programName ? programName : program_invocation_short_name; }

} // namespace kit
