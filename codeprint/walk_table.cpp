// SPDX-License-Identifier: MIT
#include "codeprint/walk_table.h"

#include "codeprint/automaton.h"

namespace codeprint {

// Steps the automaton from InCode, gathering the bytes each entry emits.
std::string WalkTable(const unsigned char *in, std::size_t n) {
    std::string text;
    int state = InCode;
    // The extra turn at i == n feeds EOF, so even empty input takes one step.
    for (std::size_t i = 0; i <= n && state != Finished; i++) {
        const int c = i < n ? in[i] : EOF;
        const std::int32_t entry = EntryFor(state, c);
        EmitBytes(entry, c, [&](int byte) { text += static_cast<char>(byte); });
        state = entry & NextStateMask;
    }
    return text;
}

} // namespace codeprint
