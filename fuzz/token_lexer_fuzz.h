// SPDX-License-Identifier: MIT
// The entry of the fuzz target for the token lexer of codeprintsum
// --tokens, for libFuzzer and for the replay in the test suite.
#ifndef TOKEN_LEXER_FUZZ_H
#define TOKEN_LEXER_FUZZ_H

#include <cstddef>
#include <cstdint>

// Lexes one text; a broken promise ends the program with a message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

#endif
