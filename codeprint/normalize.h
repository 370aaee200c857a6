// SPDX-License-Identifier: MIT
// codeprint's normalizer: the automaton of automaton.h run over a text that
// arrives in pieces, by the fastest way that the processor can run
// (dispatch.h).
//
// A run starts with `State state = InCode`, passes every piece of the
// input, in order, to Normalize, and ends with FinishNormalizing, after
// which the state is Finished. The normalized text is the concatenation of
// what the calls wrote, however the input was cut into pieces.
#ifndef CODEPRINT_NORMALIZE_H
#define CODEPRINT_NORMALIZE_H

#include "codeprint/automaton.h"

#include <cstddef>

namespace codeprint {

// Normalize reads whole 64-byte blocks and copies runs 64 bytes at a time:
// kInputSlack bytes past the end of a piece must be readable, and the output
// needs room for NormalizedCapacity(n) bytes for a piece of n.
constexpr std::size_t kInputSlack = 64;
constexpr std::size_t NormalizedCapacity(std::size_t n) { return 2 * n + 64; }

// Normalizes the n bytes at `in` from `state`, writing at `out` and leaving
// in `state` the state after them. Returns the end of what it wrote.
unsigned char *Normalize(State &state, const unsigned char *in, std::size_t n, unsigned char *out);

// The step on the end of input: writes at most two bytes at `out`, returns
// their end, and leaves `state` Finished.
unsigned char *FinishNormalizing(State &state, unsigned char *out);

// Both refuse a state that is not a working one (Finished after
// FinishNormalizing among them), which only a caller's mistake can give:
// they end the program with a message rather than read past the table.

} // namespace codeprint

#endif
