// SPDX-License-Identifier: MIT
// The choice of instruction set. The paths that the build compiles are
// known at compile time (classify.h); of those, AVX2's also needs the
// processor to have it, asked once, before main.
#include "dispatch.h"

#include "block_normalizer.h"

namespace codeprint {
namespace {

bool EveryProcessor() { return true; }

#if defined(CODEPRINT_HAVE_AVX2)
bool ProcessorHasAvx2() {
    __builtin_cpu_init();  // this may run before the library's own constructor
    return __builtin_cpu_supports("avx2");
}
#endif

// Every path that this build compiles, slowest first, each with the test of
// whether this processor runs it.
struct CompiledPath {
    NormalizePath path;
    bool (*runsHere)();
};
constexpr CompiledPath kCompiled[] = {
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
constexpr int kCompiledCount = sizeof kCompiled / sizeof kCompiled[0];

// The compiled paths that this processor runs: at most all of them, so the
// array cannot overflow, whatever paths a build adds.
struct RunnablePaths {
    NormalizePath path[kCompiledCount];
    int count;
};

RunnablePaths PathsThatThisProcessorRuns() {
    RunnablePaths paths{};
    for (const CompiledPath &compiled : kCompiled)
        if (compiled.runsHere())
            paths.path[paths.count++] = compiled.path;
    return paths;
}

// Worked out once, before main: the processor does not change.
const RunnablePaths kRunnable = PathsThatThisProcessorRuns();

} // namespace

NormalizePaths AvailableNormalizePaths() { return {kRunnable.path, kRunnable.count}; }

const NormalizePath &ChosenNormalizePath() { return kRunnable.path[kRunnable.count - 1]; }

} // namespace codeprint
