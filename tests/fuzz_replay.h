// SPDX-License-Identifier: MIT
// A fuzz target run in the ordinary suite: on its committed seed corpus,
// and on random inputs made of pieces of proper ones. A broken promise
// ends the test program, naming it.
#ifndef KIT_TESTS_FUZZ_REPLAY_H
#define KIT_TESTS_FUZZ_REPLAY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using FuzzTarget = int (*)(const std::uint8_t *data, std::size_t size);

// Runs the target on every file of the corpus in `folder`; gives how many.
int ReplayCorpus(FuzzTarget target, const std::string &folder);

// Runs the target on `rounds` inputs from `seed`, each of fewer than `most`
// pieces, after a random byte where `randomFirstByte` says.
void ReplayPieces(FuzzTarget target, const std::vector<std::string> &pieces, unsigned seed, int most,
                  bool randomFirstByte, int rounds = 20000);

#endif
