// SPDX-License-Identifier: MIT
// The block normalizer, one instance for each classifier that this build
// compiles (block_normalizer.cpp makes them; dispatch.cpp chooses among
// them).
#ifndef CODEPRINT_BLOCK_NORMALIZER_H
#define CODEPRINT_BLOCK_NORMALIZER_H

#include "codeprint/classify.h"
#include "codeprint/normalize.h"

#include <cstddef>

namespace codeprint {

static_assert(kInputSlack == kBlock && NormalizedCapacity(0) == kBlock,
              "the slack and the room to spare are one block");

// Normalize, with `classify` turning each block into the masks of its
// steering bytes.
template <Classifier classify>
unsigned char *NormalizeBlocks(State &state, const unsigned char *in, std::size_t n, unsigned char *out);

// Ends the program, saying that normalizing cannot go on from `state`.
[[noreturn]] void RefuseState(int state);

} // namespace codeprint

#endif
