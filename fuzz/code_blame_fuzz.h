// SPDX-License-Identifier: MIT
// The entry of the fuzz target for what git-code-blame reads of its input,
// -L's ranges and commit objects, for libFuzzer and for the replay in the
// test suite.
#ifndef CODE_BLAME_FUZZ_H
#define CODE_BLAME_FUZZ_H

#include <cstddef>
#include <cstdint>

// Reads one input both ways; a broken promise ends the program with a
// message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

#endif
