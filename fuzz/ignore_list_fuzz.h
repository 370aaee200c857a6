// SPDX-License-Identifier: MIT
// The entry of the fuzz target for git-reformats' --check lists, for
// libFuzzer and for the replay in the test suite.
#ifndef IGNORE_LIST_FUZZ_H
#define IGNORE_LIST_FUZZ_H

#include <cstddef>
#include <cstdint>

// Checks one list; a broken promise ends the program with a message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

#endif
