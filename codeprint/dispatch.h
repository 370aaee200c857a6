// SPDX-License-Identifier: MIT
// The ways to normalize that this processor can run, one for each
// classifier that it can execute, and the choice among them: the one place
// where the instruction set is chosen. Normalize takes the chosen one, the
// fastest; the tests and the fuzz target compare them all.
#ifndef CODEPRINT_DISPATCH_H
#define CODEPRINT_DISPATCH_H

#include "automaton.h"
#include "classify.h"

#include <cstddef>

namespace codeprint {

using NormalizeFunction = unsigned char *(*)(State &, const unsigned char *, std::size_t, unsigned char *);

struct NormalizePath {
    const char *name;
    NormalizeFunction normalize;
    Classifier classify;
};

// A list of paths, which the dispatch owns.
struct NormalizePaths {
    const NormalizePath *path;
    int count;
};

// Every path that this processor can run, the portable one first and the
// chosen one last.
NormalizePaths AvailableNormalizePaths();

// The path that Normalize takes.
const NormalizePath &ChosenNormalizePath();

} // namespace codeprint

#endif
