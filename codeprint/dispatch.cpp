// SPDX-License-Identifier: MIT
// The choice of instruction set. The paths that the build compiles are
// known at compile time (classify.h); of those, AVX2's also needs the
// processor to have it, asked once, before main.
#include "codeprint/dispatch.h"

#include "codeprint/block_normalizer.h"
#include "codeprint/md5_lane_paths.h"

namespace codeprint {
namespace {

bool EveryProcessor() { return true; }

#if defined(CODEPRINT_HAVE_AVX2)
bool ProcessorHasAvx2() {
    __builtin_cpu_init(); // this may run before the library's own constructor
    return __builtin_cpu_supports("avx2");
}
#endif

// A path that this build compiles, with the test of whether this processor
// runs it.
template <typename Path> struct CompiledPath {
    Path path;
    bool (*runsHere)();
};

// The compiled paths that this processor runs: at most all of them, so the
// array cannot overflow, whatever paths a build adds.
template <typename Path, int compiled> struct RunnablePaths {
    Path path[compiled];
    int count;
};

template <typename Path, int compiled>
RunnablePaths<Path, compiled> PathsThatThisProcessorRuns(const CompiledPath<Path> (&paths)[compiled]) {
    RunnablePaths<Path, compiled> runnable{};
    for (const CompiledPath<Path> &path : paths)
        if (path.runsHere())
            runnable.path[runnable.count++] = path.path;
    return runnable;
}

// Every normalizing path that this build compiles, slowest first.
constexpr CompiledPath<NormalizePath> kCompiledNormalizers[] = {
    {{"portable", NormalizeBlocks<ClassifyPortable>, ClassifyPortable}, EveryProcessor},
#if defined(CODEPRINT_HAVE_SSE2)
    {{"SSE2", NormalizeBlocks<ClassifySse2>, ClassifySse2}, EveryProcessor},
#endif
#if defined(CODEPRINT_HAVE_NEON)
    {{"NEON", NormalizeBlocks<ClassifyNeon>, ClassifyNeon}, EveryProcessor},
#endif
#if defined(CODEPRINT_HAVE_AVX2)
    {{"AVX2", NormalizeBlocks<ClassifyAvx2>, ClassifyAvx2}, ProcessorHasAvx2},
#endif
};

// Every MD5 lane path that this build compiles, fewest lanes first.
constexpr CompiledPath<Md5LanePath> kCompiledMd5Lanes[] = {
    {{"portable", 4, CompressMd5LanesPortable}, EveryProcessor},
#if defined(CODEPRINT_HAVE_SSE2)
    {{"SSE2", 8, CompressMd5LanesSse2}, EveryProcessor},
#endif
#if defined(CODEPRINT_HAVE_NEON)
    {{"NEON", 8, CompressMd5LanesNeon}, EveryProcessor},
#endif
#if defined(CODEPRINT_HAVE_AVX2)
    {{"AVX2", 16, CompressMd5LanesAvx2}, ProcessorHasAvx2},
#endif
};

// Worked out once, before main: the processor does not change.
const auto kNormalizers = PathsThatThisProcessorRuns(kCompiledNormalizers);
const auto kMd5Lanes = PathsThatThisProcessorRuns(kCompiledMd5Lanes);

} // namespace

NormalizePaths AvailableNormalizePaths() { return {kNormalizers.path, kNormalizers.count}; }

const NormalizePath &ChosenNormalizePath() { return kNormalizers.path[kNormalizers.count - 1]; }

Md5LanePaths AvailableMd5LanePaths() { return {kMd5Lanes.path, kMd5Lanes.count}; }

const Md5LanePath &ChosenMd5LanePath() { return kMd5Lanes.path[kMd5Lanes.count - 1]; }

} // namespace codeprint
