// SPDX-License-Identifier: MIT
// The fuzz target's entry, for libFuzzer and for the replay in the test
// suite.
#ifndef CODEPRINT_FUZZ_H
#define CODEPRINT_FUZZ_H

#include <cstddef>
#include <cstdint>
#include <string>

// Checks one input; a mismatch ends the program with a message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

// When set, a mismatch's message names the input by it (the replay sets it;
// libFuzzer saves the input itself).
extern std::string fuzzInputName;

#endif
