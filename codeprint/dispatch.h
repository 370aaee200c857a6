// SPDX-License-Identifier: MIT
// The ways to normalize that this processor can run, one for each
// classifier that it can execute, and the choice among them: the one place
// where the instruction set is chosen. Normalize takes the last, fastest
// one; the tests and the fuzz target compare them all.
#ifndef CODEPRINT_DISPATCH_H
#define CODEPRINT_DISPATCH_H

#include "classify.h"

#include <cstddef>

using NormalizeFunction = unsigned char *(*)(int &, const unsigned char *, std::size_t, unsigned char *);

struct NormalizePath {
    const char *name;
    NormalizeFunction normalize;
    Classifier classify;
};

struct NormalizePaths {
    NormalizePath path[3];
    int count;
};

// Every path that this processor can run, the portable one first and the
// one that Normalize takes last.
const NormalizePaths &AvailableNormalizePaths();

#endif
