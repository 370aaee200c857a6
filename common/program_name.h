// SPDX-License-Identifier: MIT
// The name that a program's messages give it: the one that it was run by,
// as coreutils' tools do, so that a program installed as kit-codeprint
// says "kit-codeprint: ...".
#ifndef KIT_PROGRAM_NAME_H
#define KIT_PROGRAM_NAME_H

namespace kit {

// Names the program after the last part of argv[0]; after `builtIn` when
// there is none (no argv[0], an empty one, or one that ends in a slash).
void SetProgramName(int argc, char *argv[], const char *builtIn);

// The name set, or the name that the process started with before that.
const char *ProgramName();

} // namespace kit

#endif
