// SPDX-License-Identifier: MIT
// The text of --tokens for a text arriving in pieces: the lexer's parts
// (lexer.h) rendered (renderer.h) as they come.
//
// A run starts with StartTokenText, passes every piece of the text, in
// order, to NormalizeTokens, and ends with FinishTokens. The text written
// is the same however the input was cut into pieces.
#ifndef TOKENS_TOKEN_TEXT_H
#define TOKENS_TOKEN_TEXT_H

#include "tokens/lexer.h"
#include "tokens/renderer.h"

#include <cstddef>

namespace tokens {

struct TokenText {
    Lexer lexer;
    Renderer renderer;
};

TokenText StartTokenText(Dialect dialect);

// The most text that a piece of n bytes gives and, after it, the end of
// the text: a token's byte and the line end after it for each byte, what
// earlier pieces held back (a few bytes) included.
constexpr std::size_t TokenTextCapacity(std::size_t n) { return 2 * n + 512; }

// Writes the text of the n bytes at `in` at `out`; returns its end.
unsigned char *NormalizeTokens(TokenText &text, const unsigned char *in, std::size_t n, unsigned char *out);

// Writes what the end of the text gives; returns its end. `text` then
// starts a new text, in the same dialect.
unsigned char *FinishTokens(TokenText &text, unsigned char *out);

} // namespace tokens

#endif
