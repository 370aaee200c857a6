// SPDX-License-Identifier: MIT
// The normalizer's paths as the processor offers them, and their refusal of
// a state that is not a working one.
#include "codeprint/automaton.h"
#include "codeprint/dispatch.h"
#include "codeprint/normalize.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

using namespace codeprint;

// Every normalizing path, and the step on the end of input, refuses to go
// on from a state that is not a working one, such as Finished after the end
// of input (a second FinishNormalizing), rather than loop for ever or read
// past the table; the message names the program as it was run.
TEST(Normalize, RefusesAStateThatIsNotAWorkingOne) {
    const NormalizePaths paths = AvailableNormalizePaths();
    for (int bad : {int{Finished}, int{StateCount}, -1}) {
        const std::string refused =
            "normalize_test: normalizing from state " + std::to_string(bad) + ", which is not a working state";
        for (int p = 0; p < paths.count; p++) {
            unsigned char in[1 + kInputSlack] = {'a'};
            unsigned char out[NormalizedCapacity(1)];
            State state = static_cast<State>(bad);
            // A normalizer that loops instead is ended by the alarm, which
            // fails the check as well.
            EXPECT_DEATH((alarm(10), paths.path[p].normalize(state, in, 1, out)), refused)
                << paths.path[p].name << ", state " << bad;
        }
        unsigned char out[2];
        State state = static_cast<State>(bad);
        EXPECT_DEATH(FinishNormalizing(state, out), refused) << "state " << bad;
    }
    // The way to Finished, and no further.
    unsigned char out[2];
    State state = SlashHeld;
    EXPECT_EQ(FinishNormalizing(state, out) - out, 1);
    EXPECT_EQ(out[0], '/');
    EXPECT_EQ(state, Finished);
    EXPECT_DEATH(FinishNormalizing(state, out), "not a working state");
}

#if defined(__x86_64__)
// Whether the processor and the operating system let programs use AVX2,
// asked of the processor itself: CPUID says that it has AVX and AVX2 and
// that the system saves their registers (OSXSAVE), and XGETBV that it does
// save them (XMM and YMM state).
bool ProcessorReportsAvx2() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const unsigned osxsave = 1u << 27, avx = 1u << 28;
    if ((c & osxsave) == 0 || (c & avx) == 0)
        return false;
    unsigned low, high;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 6) != 6 || __get_cpuid_max(0, nullptr) < 7)
        return false;
    __cpuid_count(7, 0, a, b, c, d);
    return (b & (1u << 5)) != 0;
}

// The AVX2 path is offered, and so taken, exactly where the processor has
// AVX2: never on one without it (its instructions would kill the program),
// always on one with it (or its speed is lost). The suite runs once on an
// emulated processor without AVX2 too.
TEST(Dispatch, Avx2ExactlyWhereTheProcessorHasIt) {
    const std::string taken = ChosenNormalizePath().name;
    EXPECT_EQ(taken, ProcessorReportsAvx2() ? "AVX2" : "SSE2");
}
#endif

} // namespace
