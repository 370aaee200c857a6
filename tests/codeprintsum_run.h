// SPDX-License-Identifier: MIT
// codeprintsum run as a program, for the test programs that try it (each
// compiled with CODEPRINTSUM_PATH).
#ifndef KIT_TESTS_CODEPRINTSUM_RUN_H
#define KIT_TESTS_CODEPRINTSUM_RUN_H

#include "folder.h"
#include "run_program.h"

#include <string>
#include <vector>

// What codeprintsum's messages call it: the name that it was run by.
inline const std::string kName = BaseName(CODEPRINTSUM_PATH);

// Whether codeprintsum may start threads here. Where the tests run on one
// processor only, as under qemu-i386, which cannot start a thread in a
// dynamically linked program and so runs them pinned to one, codeprintsum
// runs on one thread (its default there), and what more jobs would show is
// left out, saying so; ci/cross.sh checks its threads natively there.
inline bool ThreadsMayStart() { return ProcessorsAvailable() >= 2; }

// "-jN", or "-j1" where no thread may start.
inline std::string Jobs(int n) { return "-j" + std::to_string(ThreadsMayStart() ? n : 1); }

inline const char *const kOneThreadOnly = "more than one job not tried: the tests run on one processor here";

// How to run codeprintsum with these arguments in `folder`.
inline Invocation CodeprintsumIn(const Folder &folder, const std::vector<std::string> &args) {
    Invocation how;
    how.argv = {CODEPRINTSUM_PATH};
    how.argv.insert(how.argv.end(), args.begin(), args.end());
    how.directory = folder.path();
    return how;
}

// codeprintsum with these arguments, in `folder`, with `input` on standard
// input.
inline Outcome Codeprintsum(const Folder &folder, const std::vector<std::string> &args, const std::string &input = "") {
    Invocation how = CodeprintsumIn(folder, args);
    how.input = input;
    return RunProgram(how);
}

#endif
