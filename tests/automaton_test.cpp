// SPDX-License-Identifier: MIT
// The automaton's table, written with names in the code, against the table as
// stored fingerprints know it: 153 entries in hexadecimal, row by row; and
// the normalizer's refusal of a state that is not a working one. (The class
// of every byte value is vetted by the random inputs of FuzzReplay, whose
// reference rules know nothing of the classes.)
#include "automaton.h"
#include "dispatch.h"
#include "normalize.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const std::int32_t kStoredTable[StateCount * ClassCount] = {
    // LineEnd Blank  Slash  Star   DQuote SQuote BSlash Other  EOF
    0x206, 0x206, 0x008, 0x100, 0x101, 0x102, 0x00E, 0x100, 0x0FF, // InCode
    0x101, 0x101, 0x101, 0x101, 0x100, 0x101, 0x10B, 0x101, 0x0FF, // InString
    0x102, 0x102, 0x102, 0x102, 0x102, 0x100, 0x10C, 0x102, 0x0FF, // InCharLiteral
    0x003, 0x003, 0x003, 0x009, 0x003, 0x003, 0x003, 0x003, 0x0FF, // InBlockComment
    0x006, 0x004, 0x004, 0x004, 0x004, 0x004, 0x004, 0x004, 0x0FF, // InLineCommentAfterSpace
    0x206, 0x005, 0x005, 0x005, 0x005, 0x005, 0x005, 0x005, 0x0FF, // InLineComment
    0x006, 0x006, 0x007, 0x100, 0x101, 0x102, 0x00D, 0x100, 0x0FF, // InCodeAfterSpace
    0x606, 0x606, 0x004, 0x00F, 0x401, 0x402, 0x50A, 0x400, 0x4FF, // SlashHeldAfterSpace
    0x606, 0x606, 0x005, 0x003, 0x401, 0x402, 0x50A, 0x400, 0x4FF, // SlashHeld
    0x003, 0x003, 0x000, 0x003, 0x003, 0x003, 0x003, 0x003, 0x0FF, // BlockCommentStar
    0x100, 0x100, 0x100, 0x100, 0x100, 0x100, 0x100, 0x100, 0x0FF, // AfterSlashBackslash
    0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x0FF, // StringEscape
    0x102, 0x102, 0x102, 0x102, 0x102, 0x102, 0x102, 0x102, 0x0FF, // CharLiteralEscape
    0x006, 0x800, 0x800, 0x800, 0x800, 0x800, 0x800, 0x800, 0x0FF, // BackslashHeldAfterSpace
    0x206, 0x800, 0x800, 0x800, 0x800, 0x800, 0x800, 0x800, 0x0FF, // BackslashHeld
    0x00F, 0x00F, 0x00F, 0x010, 0x00F, 0x00F, 0x00F, 0x00F, 0x0FF, // InBlockCommentAfterSpace
    0x00F, 0x00F, 0x006, 0x00F, 0x00F, 0x00F, 0x00F, 0x00F, 0x0FF, // BlockCommentStarAfterSpace
};

TEST(Automaton, TableIsTheStoredOne) {
    for (int s = 0; s < StateCount; s++)
        for (int k = 0; k < ClassCount; k++)
            EXPECT_EQ(table[s * ClassCount + k], kStoredTable[s * ClassCount + k])
                << "state " << s << ", class " << k;
}

// Every normalizing path refuses to go on from a state with no runs, such as
// Finished after the end of input, rather than loop for ever.
TEST(Normalize, RefusesAStateThatIsNotAWorkingOne) {
    const NormalizePaths &paths = AvailableNormalizePaths();
    for (int p = 0; p < paths.count; p++) {
        for (int bad : {static_cast<int>(Finished), static_cast<int>(StateCount), -1}) {
            unsigned char in[1 + kInputSlack] = {'a'};
            unsigned char out[NormalizedCapacity(1)];
            int state = bad;
            // A normalizer that loops instead is ended by the alarm, which
            // fails the check as well.
            EXPECT_DEATH((alarm(10), paths.path[p].normalize(state, in, 1, out)), "not a working state")
                << paths.path[p].name << ", state " << bad;
        }
    }
}

} // namespace
