// SPDX-License-Identifier: MIT
// Two texts of a text arriving in pieces, from one lexing pass: the text
// of --tokens (token_text.h), the same as NormalizeTokens writes, and the
// words of its comments (comment_words.h), each followed by a line feed:
// what git-reformats digests for each side of a file as git hands it out.
//
// A run starts with StartTokenAndWordTexts, passes every piece of the
// text, in order, to NormalizeTokensAndWords, and ends with
// FinishTokensAndWords. The texts written are the same however the input
// was cut into pieces. Its own file, so that the text of --tokens alone
// is compiled as it was.
#ifndef TOKENS_TOKEN_AND_WORD_TEXTS_H
#define TOKENS_TOKEN_AND_WORD_TEXTS_H

#include "tokens/comment_words.h"
#include "tokens/lexer.h"
#include "tokens/renderer.h"
#include "tokens/token_text.h"

#include <cstddef>

namespace tokens {

struct TokenAndWordTexts {
    Lexer lexer; // keeping comments
    Renderer renderer;
    CommentWords words;
};

TokenAndWordTexts StartTokenAndWordTexts(Dialect dialect);

// Where each of the two texts is written, or ends.
struct TextsOut {
    unsigned char *tokens; // with room for TokenTextCapacity(n)
    unsigned char *words;  // with room for WordTextCapacity(n)
};

// The most words text that a piece of n bytes gives and, after it, the
// end of the text: from its bytes and from those that earlier pieces held
// back, carried bytes, a backslash and its blanks.
constexpr std::size_t WordTextCapacity(std::size_t n) {
    return CommentWordsCapacity(n + kMostCarried + 1 + kMostLiteralBlanks);
}

// Writes both texts of the n bytes at `in`; returns their ends.
TextsOut NormalizeTokensAndWords(TokenAndWordTexts &texts, const unsigned char *in, std::size_t n, TextsOut out);

// Writes what the end of the text gives; returns the ends. `texts` then
// starts a new text, in the same dialect.
TextsOut FinishTokensAndWords(TokenAndWordTexts &texts, TextsOut out);

} // namespace tokens

#endif
