// SPDX-License-Identifier: MIT
// The name that a program's messages give it: the one that it was run by,
// as coreutils' tools do, so that a program installed as kit-codeprint
// says "kit-codeprint: ...".
#ifndef KIT_PROGRAM_NAME_H
#define KIT_PROGRAM_NAME_H

#include <cstring>

// The last part of argv[0]; `builtIn` when the caller gave no name.
inline const char *ProgramName(int argc, char *argv[], const char *builtIn) {
    if (argc < 1 || argv[0] == nullptr)
        return builtIn;
    const char *slash = std::strrchr(argv[0], '/');
    const char *name = slash ? slash + 1 : argv[0];
    return *name ? name : builtIn;
}

#endif
