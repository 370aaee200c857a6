// SPDX-License-Identifier: MIT
// The ways to normalize that this processor can run, one for each
// classifier that it can execute, and the ways to run MD5 lanes, and the
// choice among each: the one place where the instruction set is chosen.
// Normalize and the lanes take the chosen ones, the fastest; the tests and
// the fuzz target compare them all.
#ifndef CODEPRINT_DISPATCH_H
#define CODEPRINT_DISPATCH_H

#include "codeprint/automaton.h"
#include "codeprint/classify.h"
#include "codeprint/md5_lanes.h"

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

// A list of MD5 lane paths, which the dispatch owns.
struct Md5LanePaths {
    const Md5LanePath *path;
    int count;
};

// Every MD5 lane path that this processor can run, the portable one first
// and the chosen one, with the most lanes, last.
Md5LanePaths AvailableMd5LanePaths();

// The path that StartMd5Lanes takes.
const Md5LanePath &ChosenMd5LanePath();

} // namespace codeprint

#endif
