// SPDX-License-Identifier: MIT
#include "codeprint/normalize.h"

#include "codeprint/block_normalizer.h"
#include "codeprint/dispatch.h"
#include "common/program_name.h"

#include <cstdio>
#include <cstdlib>

namespace codeprint {

// Hands each piece to the chosen path and takes the end-of-input step itself, with the caller's
// State carrying the run between calls.
void RefuseState(int state) {
    std::fprintf(stderr, "%s: normalizing from state %d, which is not a working state\n", kit::ProgramName(), state);
    std::abort();
}

unsigned char *Normalize(State &state, const unsigned char *in, std::size_t n, unsigned char *out) {
    return ChosenNormalizePath().normalize(state, in, n, out);
}

unsigned char *FinishNormalizing(State &state, unsigned char *out) {
    if (!IsWorkingState(state))
        RefuseState(state);
    const std::int32_t e = EntryFor(state, EOF);
    // The lambda advances `out` itself, so the pointer returned below is the end of what was
    // written.
    EmitBytes(e, EOF, [&](int byte) { *out++ = static_cast<unsigned char>(byte); });
    state = static_cast<State>(e & NextStateMask);
    return out;
}

} // namespace codeprint
