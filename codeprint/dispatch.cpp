// SPDX-License-Identifier: MIT
// The choice of instruction set. The paths that the build compiles are
// known at compile time (classify.h); of those, AVX2's also needs the
// processor to have it, asked once, at the first call.
#include "dispatch.h"

#include "block_normalizer.h"

namespace {

#if defined(CODEPRINT_HAVE_AVX2)
bool ProcessorHasAvx2() {
    __builtin_cpu_init();  // this may run before the library's own constructor
    return __builtin_cpu_supports("avx2");
}
#endif

NormalizePaths PathsThatThisProcessorRuns() {
    NormalizePaths paths{};
    paths.path[paths.count++] = {"portable", NormalizeBlocks<ClassifyPortable>, ClassifyPortable};
#if defined(CODEPRINT_HAVE_SSE2)
    paths.path[paths.count++] = {"SSE2", NormalizeBlocks<ClassifySse2>, ClassifySse2};
#endif
#if defined(CODEPRINT_HAVE_NEON)
    paths.path[paths.count++] = {"NEON", NormalizeBlocks<ClassifyNeon>, ClassifyNeon};
#endif
#if defined(CODEPRINT_HAVE_AVX2)
    if (ProcessorHasAvx2())
        paths.path[paths.count++] = {"AVX2", NormalizeBlocks<ClassifyAvx2>, ClassifyAvx2};
#endif
    return paths;
}

// Worked out once, before main: the processor does not change.
const NormalizePaths kPaths = PathsThatThisProcessorRuns();
const NormalizeFunction kFastest = kPaths.path[kPaths.count - 1].normalize;

} // namespace

const NormalizePaths &AvailableNormalizePaths() { return kPaths; }

unsigned char *Normalize(int &state, const unsigned char *in, std::size_t n, unsigned char *out) {
    return kFastest(state, in, n, out);
}
